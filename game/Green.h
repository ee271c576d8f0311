// The green: the putting screen and putts until the ball drops.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// The ball is within 15 yards and pinDistance is set: strip, roll, putting
// screens and putts until the ball drops, then finishHole. Returns when the
// hole is over.
void arriveOnGreen(Game& game);

// The views of the green in turn, from `view`, until a putt drops the
// ball; the recall keys' GreenTransfer lands here and the green goes on
// from the view it names.
void playGreen(Game& game, GreenView view);

// The putting screen's texts and the ready-to-putt wait; returns on the
// key that starts the putt.
void showGreenScreen(Game& game);
// The same without making the screen the recall keys' view again.
void redrawGreenScreen(Game& game);
// The putt from the ready key: meter, roll. True when the ball dropped.
bool startPutt(Game& game);
// The last putt's report on row 7, then the putting screen.
void showPuttReport(Game& game);
// The ball has dropped: the verdict and the score panel.
void finishHole(Game& game);

}  // namespace golf::kavrin
