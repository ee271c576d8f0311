/*
 * Filters the keys typed at murzel's prompts: ordinary keys are returned, while the recall key and
 * Esc lead, according to the range context, to transfers that unwind to the loop running that
 * step. The context must therefore be set before a prompt waits. The exit question reads the
 * keyboard directly, so Esc pressed there counts as a "no" instead of asking again.
 */
#include "core/Keyboard.h"
#include "range/Range.h"

namespace golf::murzel {

namespace {

void dropEveryPendingKey(Core& core) {
  while (core.keyboard.readPending()) {
  }
}

}  // namespace

KeyPress rangeWaitKey(Range& range) {
  Core& core = range.core;
  while (true) {
    dropEveryPendingKey(core);
    KeyPress key = describeKey(core.keyboard.readKey());
    // Both codes take one path; outside the two contexts below, a 60 reaches the caller as 59.
    if (key.keyCode == 60) key.keyCode = 59;
    if (key.keyCode == 59) {
      if (range.state.rangeContext == contextChoosingClub) {
        redrawRangeClubBag(range);
        throw RestartClubDialogue{};
      }
      if (range.state.rangeContext == contextShotReported) {
        throw ShowShotLineAgain{};
      }
    }
    if (key.keyCode == 27) {
      // Only a "no" during the sound-player choice comes back: the choice
      // asks again.
      askExitRange(range);
      continue;
    }
    return key;
  }
}

void askExitRange(Range& range) {
  Core& core = range.core;
  dropEveryPendingKey(core);
  core.screen.moveCursor(25, 1);
  core.screen.streamText("Do you want to exit the program Y or N");
  // Any key but y goes back to the range.
  const WaitingFor answers(core.keyboard, anyKeyOr({"y", "n"}));
  const KeyPress answer = describeKey(core.keyboard.readKey());
  if (answer.keyLower == "y") {
    if (range.state.rangeContext != contextPlayerChoice) {
      playGreetingSounds(range);
    }
    core.screen.clearScreen();
    throw EndRange{};
  }
  // The question is blanked before the throws below, which would otherwise leave it on row 25.
  core.screen.moveCursor(25, 1);
  core.screen.spaces(70, OutputPath::Screen);
  if (range.state.rangeContext == contextChoosingClub) {
    throw RestartClubDialogue{};
  }
  if (range.state.rangeContext == contextShotReported) {
    throw ShowShotLineAgain{};
  }
}

}  // namespace golf::murzel
