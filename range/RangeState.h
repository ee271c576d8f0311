// Everything a murzel run holds besides the core: what the key wait and
// the exit question go back to, and the shot being played.
#pragma once

#include "core/ClubBag.h"

namespace golf::murzel {

// What the recall key and the exit question bring back.
enum RangeContext : int {
  contextNone = 0,
  contextChoosingClub = 1,
  contextShotReported = 2,
  contextPlayerChoice = 3,
};

struct RangeState {
  int rangeContext = contextNone;
  ClubChoice club;
  float meterStop = 0;
  float swingPower = 0;
  float shotDistance = 0;
};

}  // namespace golf::murzel
