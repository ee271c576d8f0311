// Everything a kavrin run holds, and the transfers that leave a screen for
// another one.
#pragma once

#include "core/Core.h"
#include "core/KeyWait.h"
#include "game/CourseTable.h"
#include "game/PlayerProfile.h"
#include "game/RoundState.h"
#include "platform/Platform.h"

namespace golf::kavrin {

struct Game {
  explicit Game(Platform& platform) : core(platform), keyWait(core) {}

  Core core;
  KeyWait keyWait;
  RoundState round;
  PlayerProfile profile;
  TerrainNames terrainNames;

  KeyPress waitKey() { return keyWait.waitKey(); }
};

// Transfers are thrown, never returned: each unwinds to the one place that
// runs the screen it names. A reader follows them from the key (the hot-key
// table) to the catch that shows the screen.

// Play again: the whole program starts over from its first step.
struct RestartGame {};
// The farewell has been played: the program ends.
struct EndProgram {};

// A recall key on the green abandons the prompt it was pressed at and the
// green goes on from the view named.
enum class GreenView {
  PuttReport,         // the last putt's report, then the putting screen
  GreenScreen,        // the putting screen from its first step
  RedrawGreenScreen,  // the putting screen without its first step
};
struct GreenTransfer {
  GreenView to;
};

}  // namespace golf::kavrin
