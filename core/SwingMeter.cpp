#include "core/SwingMeter.h"

#include <string>

#include "core/Core.h"

namespace golf {

namespace {

// One step of the ladder: the note, then one look at the keyboard (any
// key, taken raw: no hot keys here) and one at the button latch.
bool meterStep(Core& core, int note) {
  core.tones.playMusic("l64n" + numberText(static_cast<float>(note)));
  const bool key = core.keyboard.readPending().has_value();
  const bool button = core.keyboard.buttonLatch();
  return key || button;
}

}  // namespace

float runSwingMeter(Core& core) {
  pauseFor(core, 0.4f);
  for (int cue = 0; cue < 3; ++cue) {
    core.tones.playMusic("o0l24a+");
    pauseFor(core, 0.4f);
  }
  flushKeys(core);

  constexpr int low = static_cast<int>(lowestMeterNote);
  constexpr int high = static_cast<int>(highestMeterNote);
  for (;;) {
    for (int note = low; note <= high; ++note) {
      if (meterStep(core, note)) return static_cast<float>(note);
    }
    for (int note = high; note >= low; --note) {
      if (meterStep(core, note)) return static_cast<float>(note);
    }
  }
}

std::optional<float> swingPowerFor(float meterStop) {
  const float power = (meterStop - lowestMeterNote) * 2;
  if (power < 1 || power > 100) return std::nullopt;
  return power / 100;
}

}  // namespace golf
