// The samples every installation provides, without ".wav": those the
// launcher links into the game directory (the files of scripts/game-dir.sh
// but kavrin.txt), in its order. A new sample is named there once.
#pragma once

#include <string>
#include <vector>

namespace golf::testing {

const std::vector<std::string>& sampleNames();

}  // namespace golf::testing
