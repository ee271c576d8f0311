#include "core/Keys.h"
#include "practice/Practice.h"

namespace golf::tolvek {

namespace {

// Where a recall or a "no" goes back to, by what is on the screen. The
// sound-player choice has no view to go back to: the wait goes on.
void goBackToView(Practice& practice) {
  switch (practice.state.practiceContext) {
    case PracticeContext::PuttReport:
      writeLastPuttReport(practice);
      throw BackToPuttingScreen{};
    case PracticeContext::PuttingScreen:
      throw BackToPuttingScreen{};
    case PracticeContext::SankMessage:
      throw BackToSankMessage{};
    default:
      return;
  }
}

bool isRecallKey(const KeyPress& key) { return key.keyCode == keys::scanF1; }

}  // namespace

void installPracticeHotKeys(Practice& practice) {
  HotKeyTable& table = practice.keyWait.hotKeys();
  table.clear();
  // Esc: the leave question. It comes back only while the sound-player
  // choice is on the screen, where the recall key means nothing: its
  // answer is the wait's key.
  table.add({[](const KeyPress& key) { return key.keyCode == keys::codeEsc; },
             [&practice](KeyPress& key) {
               key = askLeavePractice(practice);
               return HotKeyResult::ReturnKey;
             }});
  // F1 or F2 (or ";" and "<", which share their codes) away from the
  // sound-player choice: the view on the screen again, the putt report
  // first when a putt was reported.
  table.add({[&practice](const KeyPress& key) {
               return isRecallKey(key) && practice.state.practiceContext !=
                                              PracticeContext::PlayerChoice;
             },
             [&practice](KeyPress&) {
               goBackToView(practice);
               return HotKeyResult::ReturnKey;
             }});
}

KeyPress askLeavePractice(Practice& practice) {
  Core& core = practice.core;
  dropEveryPendingKey(core);
  core.screen.moveCursor(25, 1);
  core.screen.streamText(" do you want to leave the program Y or N");
  // Any key but y goes back to the practice.
  const WaitingFor answers(core.keyboard, anyKeyOr({"y", "n"}));
  KeyPress answer = practice.keyWait.describe(core.keyboard.readKey());
  core.screen.moveCursor(25, 1);
  core.screen.spaces(70, OutputPath::Screen);
  if (answer.keyLower == "y") {
    if (practice.state.practiceContext != PracticeContext::PlayerChoice) {
      practiceFanfare(practice);
    }
    core.screen.clearScreen();
    throw EndPractice{};
  }
  goBackToView(practice);
  return answer;
}

}  // namespace golf::tolvek
