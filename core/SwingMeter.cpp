#include "core/SwingMeter.h"

#include <string>

#include "core/Core.h"
#include "core/Exact.h"
#include "core/MeterSteps.h"

namespace golf {

float runSwingMeter(Core& core) {
  playMeterCues(core);

  constexpr int low = static_cast<int>(lowestMeterNote);
  constexpr int high = static_cast<int>(highestMeterNote);
  for (;;) {
    for (int note = low; note <= high; ++note) {
      if (meterStep(core, "l64n", note)) return static_cast<float>(note);
    }
    for (int note = high; note >= low; --note) {
      if (meterStep(core, "l64n", note)) return static_cast<float>(note);
    }
  }
}

std::optional<float> swingPowerFor(float meterStop) {
  const float power =
      roundToFloat((Exact(meterStop) - Exact(lowestMeterNote)) * 2);
  if (power < 1 || power > 100) return std::nullopt;
  return roundQuotient(power, 100);
}

}  // namespace golf
