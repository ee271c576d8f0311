// What the suites against a real audio server share: the helper that runs
// them (tests/support/with-pipewire.sh) and its commands, the player's and
// the benchmark's command lines, a program run to its end with its output
// and time, and the Linux platform without a terminal, with one key timed
// against the output's own report of its delay.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"

namespace golf::testing {

// tests/support/with-pipewire.sh, quoted for a shell, with `arguments`.
std::string serverHelper(const std::string& arguments);
// The player's command line for one of the samples.
std::string wplayCommand(const std::string& sampleName);
// tone-bench, quoted, with `arguments`.
std::string toneBenchCommand(const std::string& arguments);

struct ProgramRun {
  int status;
  double seconds;
  std::vector<std::string> lines;  // standard output and error
};
ProgramRun runProgram(const std::string& command);

// The Linux platform without a terminal, with one key that arrives half a
// note after the aimed note is heard, by the output's own measure; the
// delay it reports as each tone starts is kept.
class AimingPlatform : public LinuxPlatform {
 public:
  static constexpr int cueNotes = 3;

  AimingPlatform(int aimedStep, TimePoint halfNote);

  void startTone(int frequencyHz, int counts, TimePoint endsAt) override;
  std::optional<KeyEvent> pollKey() override;
  void meterNote(MeterLadder, int note, TimePoint audibleAt) override;

  std::optional<TimePoint> latency;  // when the aimed note started
  TimePoint aimedStartedAt{0};
  std::vector<int> notes;
  std::vector<TimePoint> heardAt;
  // For each tone: when it started, the delay reported then.
  std::vector<TimePoint> toneStarts;
  std::vector<std::optional<TimePoint>> toneLatencies;

 private:
  int aimedStep_;
  TimePoint halfNote_;
  std::optional<TimePoint> keyArrives_;
};

}  // namespace golf::testing
