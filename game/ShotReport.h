#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// Counts the stroke, takes the penalty of the lake or out of bounds, and
// writes the three report lines; ends with the club prompt.
void showShotReport(Game& game);
// The F2 recall: the three lines again; no sound, no stroke, no prompt.
void recallShotReport(Game& game);
// The lake or out of bounds: the penalty stroke, and the ball back where
// the shot was played from.
void takePenalty(Game& game);

}  // namespace golf::kavrin
