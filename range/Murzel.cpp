#include "range/Murzel.h"

#include "core/DataFiles.h"
#include "core/PlayerChoice.h"

namespace golf::murzel {

namespace {

// kavrin.cfg, or the choice by ear when it cannot be read. The range takes
// an upper-case Y as a yes too.
void loadPlayerCommand(Range& range) {
  removeStaleTemporaries(range.core.platform);
  loadOrChoosePlayer(range.core,
                     PlayerChoiceRules{
                         .keyWait = [&range] { return rangeWaitKey(range); },
                         .acceptUpperCaseYes = true,
                         .onChoiceBegun =
                             [&range] {
                               range.state.rangeContext =
                                   RangeContext::PlayerChoice;
                             },
                         .afterChoice = nullptr,
                     });
}

}  // namespace

void startRange(Range& range) {
  showSmallProgramTitle(range.core, 23, " murzel", 2.0f);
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
