// Everything a tolvek run holds besides the core: the ball on the strip,
// the putts on it and what the recall key and the leave question show.
#pragma once

namespace golf::tolvek {

// What the recall key and the leave question bring back.
enum class PracticeContext {
  PuttingScreen,  // the putting screen, before the ball's first putt
  SankMessage,
  PuttReport,    // the last putt's report and the putting screen
  PlayerChoice,  // the sound-player choice, until the first putt report
};

struct PracticeState {
  float pinDistance = 0;
  float ballSide = 0;
  float ballColumn = 0;
  // Strokes on the current ball: -1 when it is placed, so that the
  // placement roll (which rollBall counts) brings it to 0.
  float strokes = 0;
  float puttCount = 0;

  float meterStop = 0;
  // Kept from ball to ball: the pause after a new ball's placement roll
  // uses the last putt of the previous ball.
  float puttStrength = 0;
  float puttLength = 0;

  bool greenShown = false;
  PracticeContext practiceContext = PracticeContext::PuttingScreen;
};

}  // namespace golf::tolvek
