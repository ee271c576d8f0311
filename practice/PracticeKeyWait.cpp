#include "core/Keyboard.h"
#include "practice/Practice.h"

namespace golf::tolvek {

namespace {

void dropEveryPendingKey(Core& core) {
  while (core.keyboard.readPending()) {
  }
}

// One key read after the type-ahead is gone; F2 (and "<") counts as F1.
KeyPress readFreshKey(Core& core) {
  dropEveryPendingKey(core);
  KeyPress key = describeKey(core.keyboard.readKey());
  if (key.keyCode == 60) key.keyCode = 59;
  return key;
}

// Where a recall or a "no" goes back to, by what is on the screen. The
// sound-player choice has no view to go back to: the wait goes on.
void goBackToView(Practice& practice) {
  switch (practice.state.practiceContext) {
    case contextPuttReport:
      writeLastPuttReport(practice);
      throw BackToPuttingScreen{};
    case contextPuttingScreen:
      throw BackToPuttingScreen{};
    case contextSankMessage:
      throw BackToSankMessage{};
    default:
      return;
  }
}

}  // namespace

KeyPress practiceKeyWait(Practice& practice) {
  KeyPress key = readFreshKey(practice.core);
  if (key.keyCode == 27) key = askLeavePractice(practice);
  if (key.keyCode == 59) goBackToView(practice);
  return key;
}

KeyPress askLeavePractice(Practice& practice) {
  Core& core = practice.core;
  dropEveryPendingKey(core);
  core.screen.moveCursor(25, 1);
  core.screen.streamText(" do you want to leave the program Y or N");
  // Any key but y goes back to the practice.
  const WaitingFor answers(core.keyboard, anyKeyOr({"y", "n"}));
  KeyPress answer = describeKey(core.keyboard.readKey());
  core.screen.moveCursor(25, 1);
  core.screen.spaces(70, OutputPath::Screen);
  if (answer.keyLower == "y") {
    if (practice.state.practiceContext != contextPlayerChoice) {
      practiceFanfare(practice);
    }
    core.screen.clearScreen();
    throw EndPractice{};
  }
  if (answer.keyCode == 60) answer.keyCode = 59;
  goBackToView(practice);
  return answer;
}

}  // namespace golf::tolvek
