#include "core/Keys.h"
#include "range/Range.h"

namespace golf::murzel {

namespace {

bool isRecallKey(const KeyPress& key) { return key.keyCode == keys::scanF1; }

// Where a "no" at the exit question goes back to. The sound-player choice
// asks again.
void goBackToStep(Range& range) {
  switch (range.state.rangeContext) {
    case RangeContext::ChoosingClub:
      throw RestartClubDialogue{};
    case RangeContext::ShotReported:
      throw ShowShotLineAgain{};
    default:
      return;
  }
}

}  // namespace

void installRangeHotKeys(Range& range) {
  HotKeyTable& table = range.keyWait.hotKeys();
  table.clear();
  RangeState& state = range.state;
  // F1 or F2 (or ";" and "<", which share their codes) while a club is
  // chosen: the bag and the prompt again, the first key forgotten.
  table.add({[&state](const KeyPress& key) {
               return isRecallKey(key) &&
                      state.rangeContext == RangeContext::ChoosingClub;
             },
             [&range](KeyPress&) -> HotKeyResult {
               redrawRangeClubBag(range);
               throw RestartClubDialogue{};
             }});
  // The same after a shot: the shot line and the exit prompt again.
  table.add({[&state](const KeyPress& key) {
               return isRecallKey(key) &&
                      state.rangeContext == RangeContext::ShotReported;
             },
             [](KeyPress&) -> HotKeyResult { throw ShowShotLineAgain{}; }});
  // Esc: the exit question. It comes back only during the sound-player
  // choice, whose wait then starts over.
  table.add({[](const KeyPress& key) { return key.keyCode == keys::codeEsc; },
             [&range](KeyPress&) {
               askExitRange(range);
               return HotKeyResult::WaitAgain;
             }});
}

void askExitRange(Range& range) {
  Core& core = range.core;
  dropEveryPendingKey(core);
  core.screen.moveCursor(25, 1);
  core.screen.streamText("Do you want to exit the program Y or N");
  // Any key but y goes back to the range.
  const WaitingFor answers(core.keyboard, anyKeyOr({"y", "n"}));
  const KeyPress answer = range.keyWait.describe(core.keyboard.readKey());
  if (answer.keyLower == "y") {
    if (range.state.rangeContext != RangeContext::PlayerChoice) {
      playGreetingSounds(range);
    }
    core.screen.clearScreen();
    throw EndRange{};
  }
  core.screen.moveCursor(25, 1);
  core.screen.spaces(70, OutputPath::Screen);
  goBackToStep(range);
}

}  // namespace golf::murzel
