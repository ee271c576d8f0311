// What every program holds for its run: the platform and the console,
// keyboard, speaker, sample player and random numbers built on it.
#pragma once

#include <memory>

#include "core/ConsoleScreen.h"
#include "core/KeyWait.h"
#include "core/Keyboard.h"
#include "core/Random.h"
#include "core/SamplePlayer.h"
#include "core/ToneOutput.h"
#include "platform/Platform.h"

namespace golf {

struct Core {
  explicit Core(Platform& platform);
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  Platform& platform;
  Keyboard keyboard;
  ConsoleScreen screen;
  ToneOutput tones;
  SamplePlayer samples;
  std::unique_ptr<Random> random;  // tests may put a scripted one in
};

// Waits until more than `seconds` have passed; reads no keys (they stay
// pending) but takes the leave key between ticks.
void pauseFor(Core& core, float seconds);
// The short fixed delay of the not-a-choice message (about half a second;
// `iterations` is the original loop count, 2000).
void busyWait(Core& core, int iterations);

// The screen set-up of every program's start: 80 columns, cursor at 1,1
// and on, clear, "cls" through the interpreter, the user's colours adopted
// from the top-left cell, the console stream opened.
void setUpScreen(Core& core);
// The start of tolvek and murzel: the screen set up, the music state
// fresh, the program's title on row 1 from `column` (it stays there for
// the whole run), then a pause of `seconds`.
void showSmallProgramTitle(Core& core, int column, const char* title,
                           float seconds);

}  // namespace golf
