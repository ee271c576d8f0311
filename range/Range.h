// A murzel run: the core, the range record, the steps of the shot loop and
// the transfers that leave a prompt for another step.
#pragma once

#include "core/Core.h"
#include "core/KeyWait.h"
#include "platform/Platform.h"
#include "range/RangeState.h"

namespace golf::murzel {

struct Range;
// The rows of the key wait: the recall key by the step on the screen, and
// Esc with the exit question.
void installRangeHotKeys(Range& range);

struct Range {
  explicit Range(Platform& platform)
      : core(platform), keyWait(core, oneRecallKeyWait) {
    installRangeHotKeys(*this);
  }
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;

  Core core;
  KeyWait keyWait;
  RangeState state;
};

// Transfers are thrown, never returned; each is caught by the one loop that
// runs the step it names.

// The shot loop starts over from its first step (a club dialogue that
// meant nothing, a void swing).
struct RestartShotLoop {};
// The club dialogue starts over at its prompt, forgetting any first key
// (the recall key, a "no" at the exit question).
struct RestartClubDialogue {};
// The shot line and the exit prompt are shown again (the recall key, a
// "no" at the exit question after a shot).
struct ShowShotLineAgain {};
// The program has said goodbye and cleared the screen: the run ends.
struct EndRange {};

// Start-up: title, pause, player command, greeting sounds.
void startRange(Range& range);
// One pass of the shot loop: club, swing, distance, shot line and the
// exit prompt. Returns for the next shot.
void playRangeShot(Range& range);

// The program's key wait, used by every prompt of the program.
inline KeyPress rangeWaitKey(Range& range) { return range.keyWait.waitKey(); }
// The recall key while a club is chosen: the bag panel and the prompt's
// last two lines again, through the console stream.
void redrawRangeClubBag(Range& range);
// The Esc question. Returns only while the sound-player choice is on the
// screen (the choice then asks again); otherwise it leaves through a
// transfer.
void askExitRange(Range& range);
void playGreetingSounds(Range& range);

}  // namespace golf::murzel
