#include "core/PuttMeter.h"
#include "core/PuttingStrip.h"
#include "practice/Practice.h"

namespace golf::tolvek {

namespace {

// Steps 2 to 5 of the practice putting screen. The recall key and the
// leave question come back here.
void writePuttingTexts(Practice& practice) {
  ConsoleScreen& screen = practice.core.screen;
  const PracticeState& state = practice.state;
  screen.moveCursor(3, 1);
  screen.streamText(" You're On The Green");
  screen.writeNumber(state.pinDistance, OutputPath::Stream);
  screen.streamText(state.pinDistance == 1.0f ? "foot" : "feet");
  screen.streamLine(" From The Pin ");
  screen.moveCursor(4, 1);
  screen.writeText(" Strokes");
  screen.writeNumber(state.strokes, OutputPath::Screen, true);
  screen.moveCursor(5, 1);
  screen.streamLine(" Strike Space Bar To Putt ");
  screen.moveCursor(5, 34);
  screen.streamLine(" press any key when you are ready to putt");
}

// The putt after the ready key: the meter, the strike and the roll. The
// practice has no handicap: the game's bound with handicap 0 makes the 5th
// putt on a ball drop. True when the ball dropped.
bool strikePutt(Practice& practice) {
  Core& core = practice.core;
  PracticeState& state = practice.state;
  state.meterStop = runPuttMeter(core);
  state.puttStrength = puttStrengthFor(state.meterStop);
  core.screen.moveCursor(7, 1);
  core.screen.spaces(40, OutputPath::Screen);
  core.samples.playSample("hitputt");
  aimPutt(ballOf(state), state.puttCount, state.puttLength, state.puttStrength,
          0);
  return rollBall(core, ballOf(state), state.puttStrength);
}

}  // namespace

void writeLastPuttReport(Practice& practice) {
  writePuttReport(practice.core, practice.state.puttLength);
}

void showPuttingScreen(Practice& practice) {
  PracticeState& state = practice.state;
  state.greenShown = true;
  while (true) {
    try {
      writePuttingTexts(practice);
      if (state.practiceContext == PracticeContext::SankMessage) {
        state.practiceContext = PracticeContext::PuttingScreen;
      }
      practiceKeyWait(practice);
      if (strikePutt(practice)) return;
      writeLastPuttReport(practice);
      state.practiceContext = PracticeContext::PuttReport;
      state.greenShown = true;
    } catch (const BackToPuttingScreen&) {
    }
  }
}

}  // namespace golf::tolvek
