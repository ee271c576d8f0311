#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void showShotReport(Game& game);
// The F2 recall: the three lines again; no sound, no stroke, no prompt.
void recallShotReport(Game& game);

}  // namespace golf::kavrin
