// Everything a murzel run holds besides the core: what the key wait and
// the exit question go back to, and the shot being played.
#pragma once

#include "core/ClubBag.h"

namespace golf::murzel {

// What the recall key and the exit question bring back.
enum class RangeContext {
  None,  // the start, before kavrin.cfg is read
  ChoosingClub,
  ShotReported,
  PlayerChoice,
};

struct RangeState {
  RangeContext rangeContext = RangeContext::None;
  ClubChoice club;
  float meterStop = 0;
  float swingPower = 0;
  float shotDistance = 0;
};

}  // namespace golf::murzel
