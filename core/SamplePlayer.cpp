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
  platform_.runCommand(sampleCommandLine(playerCommand, sampleName),
                       CommandMode::Background);
}

}  // namespace golf
