#include "core/ShotDistance.h"

#include "core/Exact.h"

namespace golf {

// Both formulas are worked out exactly and only their whole part is kept:
// a power of 94 (stored as 0.93999999761...) turns 250 yards into 234, and
// a handicap of 1E-15 still takes its part of a yard off 30 - h.

float fullShotDistance(float handicap, float clubValue, float draw) {
  const Exact rest = Exact(30) - handicap;
  return floorToFloat(rest * 2.5f + 230 -
                      (rest * 0.25f + 20) * clubValue * 0.5f +
                      Exact(20) * draw);
}

float poweredDistance(float distance, float swingPower) {
  return floorToFloat(Exact(distance) * swingPower);
}

}  // namespace golf
