#include "core/SwingMeter.h"

#include "core/Core.h"
#include "core/Exact.h"
#include "core/MeterSteps.h"

namespace golf {

float runSwingMeter(Core& core) {
  playMeterCues(core);

  const MeterDescription& ladder = swingMeterLadder;
  MeterRun meter(core, ladder);
  // A key that arrived before the first note was heard takes that note,
  // the lowest: a void swing.
  for (;;) {
    for (bool rising : {true, false}) {
      for (int step = 0; step < ladder.notesPerHalfSweep(); ++step) {
        if (auto stop = meter.step(ladder.noteOfStep(rising, step))) {
          meter.finish();
          return static_cast<float>(*stop);
        }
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
