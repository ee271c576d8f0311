// Who is playing: filled once per program run by the player set-up.
#pragma once

#include <string>

namespace golf::kavrin {

enum class ProblemArea {
  Hook = 0,
  Slice = 1,
  PoorDistance = 2,
  PerfectPlayer = 3,
  SandTrapPlay = 4,
  PoorPutting = 5,
};

struct PlayerProfile {
  std::string playerName = std::string(8, ' ');  // always 8 characters
  float handicap = 0;
  ProblemArea problemArea = ProblemArea::Hook;
};

}  // namespace golf::kavrin
