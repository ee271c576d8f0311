// The green: the putting screen and putts until the ball drops.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// The ball is within 15 yards and pinDistance is set: strip, roll, putting
// screens and putts until the ball drops, then finishHole. Returns when the
// hole is over.
void arriveOnGreen(Game& game);

}  // namespace golf::kavrin
