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
  MeterRun meter(core, MeterLadder::Swing, "l64n");
  // A key that arrived before the first note was heard takes that note,
  // the lowest: a void swing.
  for (;;) {
    for (int note = low; note <= high; ++note) {
      if (auto stop = meter.step(note)) {
        meter.finish();
        return static_cast<float>(*stop);
      }
    }
    for (int note = high; note >= low; --note) {
      if (auto stop = meter.step(note)) {
        meter.finish();
        return static_cast<float>(*stop);
      }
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
