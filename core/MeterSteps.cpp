#include "core/MeterSteps.h"

#include <string>

#include "core/Core.h"

namespace golf {

void playMeterCues(Core& core) {
  pauseFor(core, 0.4f);
  for (int cue = 0; cue < 3; ++cue) {
    core.tones.playMusic("o0l24a+");
    pauseFor(core, 0.4f);
  }
  flushKeys(core);
}

bool meterStep(Core& core, std::string_view lengthPrefix, int note) {
  core.tones.playMusic(std::string(lengthPrefix) +
                       numberText(static_cast<float>(note)));
  const bool key = core.keyboard.readPending().has_value();
  const bool button = core.keyboard.buttonLatch();
  return key || button;
}

}  // namespace golf
