// Turns a spoken line from the speech synthesiser into a sample: mono at the
// samples' rate, the silence before and after cut away, the level raised to
// a common peak.
#pragma once

#include <cstdint>
#include <vector>

#include "players/WavFile.h"

namespace golf::samplegen {

std::vector<std::int16_t> tidyVoice(const WavSound& spoken);

}  // namespace golf::samplegen
