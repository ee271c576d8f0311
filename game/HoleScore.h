#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void judgeHole(Game& game);
void showHoleScore(Game& game);
// The F1 recall: the four panel texts again, with the same values.
void writeHoleScorePanel(Game& game);

}  // namespace golf::kavrin
