#include "core/EntryLine.h"
#include "core/Exact.h"
#include "core/PuttingStrip.h"
#include "practice/Practice.h"

namespace golf::tolvek {

void placeBall(Practice& practice) {
  Core& core = practice.core;
  PracticeState& state = practice.state;
  core.random->seedFromClock(core.platform);
  eraseRows(practice.core.screen, 2, 24);
  core.screen.moveCursor(3, 1);
  core.screen.streamLine(
      " Enter the number of feet away from the hole that you want to place "
      "the ball");
  core.screen.streamLine(" or enter 0 for a random placement");
  // The answer may fill the rest of its row and no more: a longer one
  // would wrap and, at the foot of the screen, scroll the title away.
  constexpr int answerColumn = 36;
  core.screen.moveCursor(4, answerColumn);
  float distance =
      numericValue(readConsoleLine(core, screenColumns + 1 - answerColumn));
  if (distance == 0.0f) {
    distance = floorToFloat(Exact(core.random->next()) * 40.0f) + 1.0f;
  }
  if (distance < 2.0f) distance = 2.0f;
  state.strokes = -1;
  state.puttCount = 0;

  eraseRows(practice.core.screen, 2, 24);
  state.ballSide = 1;
  state.ballColumn = 2;
  drawPuttingStrip(core);
  state.pinDistance = distance;
  rollBall(core, ballOf(state), state.puttStrength);
}

}  // namespace golf::tolvek
