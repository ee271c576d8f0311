// Sound samples, played by the chosen external player through the command
// interpreter: the player command, a blank, the sample name and
// ".wav > nul". The game waits for the player to end and never looks at
// its outcome.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace golf {

std::string sampleCommandLine(std::string_view playerCommand,
                              std::string_view sampleName);

class SamplePlayer {
 public:
  explicit SamplePlayer(Platform& platform) : platform_(platform) {}

  void playSample(std::string_view sampleName);

  // The command that starts the chosen player, with its options.
  std::string playerCommand;

 private:
  Platform& platform_;
};

}  // namespace golf
