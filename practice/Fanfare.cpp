#include <cmath>

#include "practice/Practice.h"

namespace golf::tolvek {

void practiceFanfare(Practice& practice) {
  Core& core = practice.core;
  core.samples.playSample("hit");
  core.random->seedFromClock(core.platform);
  core.samples.playSample("golf");
  const float k = std::floor(core.random->next() * 3.0f) + 1.0f;
  if (k == 1.0f) {
    core.samples.playSample("splash");
  } else if (k == 2.0f) {
    core.samples.playSample("woods");
  } else {
    core.samples.playSample("glass");
  }
}

}  // namespace golf::tolvek
