// kavrin's rows of the common key wait: the recall keys and the exit menu
// on Esc, each with the view or state that selects it.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void installHotKeys(Game& game);

}  // namespace golf::kavrin
