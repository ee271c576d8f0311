// The shot cycle of a hole: club, swing, flight, report, until the ball
// reaches the green.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// Plays shots from the tee until the ball is on the green, then the green
// (arriveOnGreen) until the hole is finished.
void playHole(Game& game);

}  // namespace golf::kavrin
