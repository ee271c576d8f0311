#include "core/SwingMeter.h"

#include "core/Core.h"
#include "core/Exact.h"
#include "core/MeterSteps.h"

namespace golf {

float runSwingMeter(Core& core) {
  playMeterCues(core);

  MeterRun meter(core, swingMeterLadder);
  // Any stop is taken; a key that arrived before the first note was heard
  // takes that note, the lowest: a void swing.
  return static_cast<float>(meter.sweepUntil([](int) { return true; }));
}

std::optional<float> swingPowerFor(float meterStop) {
  const float power =
      roundToFloat((Exact(meterStop) - Exact(lowestMeterNote)) * 2);
  if (power < 1 || power > 100) return std::nullopt;
  return roundQuotient(power, 100);
}

}  // namespace golf
