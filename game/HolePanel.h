#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// Draws the panel; with recallActive 1 (the F2 recall) it ends with the
// club prompt and adds nothing to totalPar.
void showHolePanel(Game& game);

}  // namespace golf::kavrin
