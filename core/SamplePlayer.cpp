#include "core/SamplePlayer.h"

namespace golf {

std::string sampleCommandLine(std::string_view playerCommand,
                              std::string_view sampleName) {
  std::string line(playerCommand);
  line += ' ';
  line += sampleName;
  line += ".wav > nul";
  return line;
}

void SamplePlayer::playSample(std::string_view sampleName) {
  // Some events are told only by their sample: a player who cannot hear it
  // is shown its name while it plays (when the visible meter is on).
  struct Naming {
    Platform& platform;
    ~Naming() { platform.samplePlaying(""); }
  };
  platform_.samplePlaying(std::string(sampleName));
  Naming naming{platform_};
  platform_.runCommand(sampleCommandLine(playerCommand, sampleName),
                       CommandMode::Background);
}

}  // namespace golf
