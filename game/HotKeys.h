// kavrin's rows of the common key wait: the recall keys F1 and F2 and the
// exit menu on Esc, each with the state that selects it.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void installHotKeys(Game& game);

}  // namespace golf::kavrin
