#include "range/Murzel.h"

#include "core/DataFiles.h"
#include "core/PlayerChoice.h"

namespace golf::murzel {

namespace {

// kavrin.cfg, or the choice by ear when it cannot be read. The range takes
// an upper-case Y as a yes too.
void loadPlayerCommand(Range& range) {
  Core& core = range.core;
  removeStaleTemporaries(core.platform);
  if (auto command = readPlayerCommand(core.platform)) {
    core.samples.playerCommand = *command;
    return;
  }
  range.state.rangeContext = contextPlayerChoice;
  choosePlayer(core, PlayerChoiceRules{
                         .keyWait = [&range] { return rangeWaitKey(range); },
                         .acceptUpperCaseYes = true,
                     });
  eraseRows(range.core.screen, 2, 24);
}

}  // namespace

void startRange(Range& range) {
  Core& core = range.core;
  setUpScreen(core);
  core.tones.resetMusicState();
  core.screen.moveCursor(1, 23);
  core.screen.streamLine(" murzel");
  pauseFor(core, 2.0f);
  loadPlayerCommand(range);
  playGreetingSounds(range);
}

void runRange(Range& range) {
  try {
    startRange(range);
    while (true) {
      try {
        playRangeShot(range);
      } catch (const RestartShotLoop&) {
      }
    }
  } catch (const EndRange&) {
  }
}

void runRange(Platform& platform) {
  Range range(platform);
  runRange(range);
}

}  // namespace golf::murzel
