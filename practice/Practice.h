// A tolvek run: the core, the practice record, the screens and the
// transfers that leave a prompt for another view.
#pragma once

#include "core/Core.h"
#include "core/KeyWait.h"
#include "core/PuttingStrip.h"
#include "platform/Platform.h"
#include "practice/PracticeState.h"

namespace golf::tolvek {

struct Practice;
// The rows of the key wait: the recall key by what is on the screen, and
// Esc with the leave question.
void installPracticeHotKeys(Practice& practice);

struct Practice {
  explicit Practice(Platform& platform)
      : core(platform), keyWait(core, oneRecallKeyWait) {
    installPracticeHotKeys(*this);
  }
  Practice(const Practice&) = delete;
  Practice& operator=(const Practice&) = delete;

  Core core;
  KeyWait keyWait;
  PracticeState state;
};

// The ball on the strip as rollBall sees it; the ball's strokes stand for
// the game's hole strokes.
inline BallOnGreen ballOf(PracticeState& state) {
  return BallOnGreen{state.pinDistance, state.ballSide, state.ballColumn,
                     state.strokes};
}

// Transfers are thrown, never returned; each is caught by the one loop that
// runs the view it names.

// The recall key or a "no" at the leave question: the practice putting
// screen goes on from its distance line.
struct BackToPuttingScreen {};
// The same at the sank message: it goes on from its stroke line.
struct BackToSankMessage {};
// The program has said goodbye and cleared the screen: the run ends.
struct EndPractice {};

// Start-up: title, pause, player command, fanfare.
void startPractice(Practice& practice);
// Asks for the distance and places a new ball on the strip.
void placeBall(Practice& practice);
// Putting screens and putts until the ball drops.
void showPuttingScreen(Practice& practice);
// The ball has dropped. True when the player wants another ball (the
// program ends otherwise).
bool showSankMessage(Practice& practice);
// Row 7: the last putt's length again.
void writeLastPuttReport(Practice& practice);

// The program's key wait, used wherever kavrin uses its own.
inline KeyPress practiceKeyWait(Practice& practice) {
  return practice.keyWait.waitKey();
}
// The Esc question. Returns the answer key only while the sound-player
// choice is on the screen; otherwise it leaves through a transfer.
KeyPress askLeavePractice(Practice& practice);
void practiceFanfare(Practice& practice);

}  // namespace golf::tolvek
