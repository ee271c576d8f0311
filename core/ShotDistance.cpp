#include "core/ShotDistance.h"

#include <cmath>

namespace golf {

// Both formulas are worked out in double from the single-precision inputs
// and only the stored result is single precision, so that a power of 94
// (stored as 0.93999999761...) turns 250 yards into 234.

float fullShotDistance(float handicap, float clubValue, float draw) {
  const double h = handicap;
  const double c = clubValue;
  const double r = draw;
  return static_cast<float>(std::floor(
      (30 - h) * 2.5 + 230 - ((30 - h) * 0.25 + 20) * c / 2 + 20 * r));
}

float poweredDistance(float distance, float swingPower) {
  return static_cast<float>(
      std::floor(static_cast<double>(distance) * swingPower));
}

}  // namespace golf
