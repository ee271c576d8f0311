/*
 * Declares the title screen and the instruction page it can open.
 */
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void showTitle(Game& game);
void showInstructions(Game& game);

}  // namespace golf::kavrin
