/*
 * Drawing the current hole's picture clears the whole screen first.
 */
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void drawHolePicture(Game& game);

}  // namespace golf::kavrin
