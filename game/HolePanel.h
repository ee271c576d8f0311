#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// Draws the panel; during the F2 recall it ends with the club prompt. It
// counts nothing: the hole's par is added to the round's where the hole
// starts.
void showHolePanel(Game& game);

}  // namespace golf::kavrin
