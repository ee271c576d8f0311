/*
 * Ends a ball: clears the putting texts, plays two samples and asks whether to go on. The samples
 * and the erasing stand before the loop, so a BackToSankMessage thrown out of the key wait writes
 * the message again without repeating them.
 */
#include "practice/Practice.h"

namespace golf::tolvek {

bool showSankMessage(Practice& practice) {
  Core& core = practice.core;
  PracticeState& state = practice.state;
  state.greenShown = false;
  core.samples.playSample("sinkputt");
  eraseRows(practice.core.screen, 2, 10);
  core.samples.playSample("woohoo");
  while (true) {
    try {
      core.screen.moveCursor(5, 1);
      core.screen.streamText(" You sank the putt in");
      core.screen.writeNumber(state.strokes, OutputPath::Stream);
      core.screen.streamText("stroke");
      if (state.strokes > 1) core.screen.streamLine("s");
      core.screen.moveCursor(7, 1);
      core.screen.streamLine(" Press e to exit or any other key to continue");
      // Must be set before the wait: with a putting context still in place, F1 would throw
      // BackToPuttingScreen, which no loop here catches.
      state.practiceContext = PracticeContext::SankMessage;
      const WaitingFor answers(core.keyboard, anyKeyOr({"e"}));
      const KeyPress key = practiceKeyWait(practice);
      if (key.keyText != "e") return true;
      practiceFanfare(practice);
      core.screen.clearScreen();
      return false;
    } catch (const BackToSankMessage&) {
    }
  }
}

}  // namespace golf::tolvek
