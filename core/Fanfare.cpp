/*
 * Plays two fixed samples and a drawn third, reseeding the shared generator between the first two
 * when asked.
 */
#include "core/Fanfare.h"

#include <cmath>

#include "core/Core.h"
#include "core/Exact.h"

namespace golf {

void playFanfare(Core& core, Reseed reseed) {
  core.samples.playSample("hit");
  if (reseed == Reseed::AfterHit) core.random->seedFromClock(core.platform);
  core.samples.playSample("golf");
  // A draw of 0.5 gives floor(1.5) + 1 = 2, hence "woods".
  const int k =
      static_cast<int>(floorToFloat(Exact(3) * core.random->next())) + 1;
  core.samples.playSample(k == 1 ? "splash" : k == 2 ? "woods" : "glass");
}

}  // namespace golf
