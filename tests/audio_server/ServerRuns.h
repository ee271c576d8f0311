// What the suites against a real audio server share: the helper that runs
// them (tests/support/with-pipewire.sh) and its commands, the player's and
// the benchmark's command lines, a program run to its end with its output
// and time, and the Linux platform without a terminal, with one key timed
// against the output's own report of its delay.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"

namespace golf::testing {

// tests/support/with-pipewire.sh, quoted for a shell, with `arguments`.
std::string serverHelper(const std::string& arguments);

// A server's clock: blocks (its quantum) of `quantum` frames at `rate` Hz;
// a quantum of 0 leaves the server to choose.
struct ServerClock {
  const char* name;
  int quantum;
  int rate;
};
void PrintTo(const ServerClock& clock, std::ostream* out);
// A block's time (0 for a server left to choose).
TimePoint blockTime(const ServerClock& clock);
// Sets the server's clock, once a stream shows it in effect; false when
// it does not.
bool setServerClock(const ServerClock& clock);
// The sample the player plays in these suites, and how long it lasts.
constexpr const char* testSample = "clap.wav";
constexpr double testSampleSeconds = 2.5;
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

// What tone-bench printed, read: its first line's latency (nothing for
// "none"), its line on the first note after a rest, and how many of its
// attribution lines there are and how many gave every note its own.
struct BenchReport {
  ProgramRun run;
  std::optional<int> latencyMs;
  std::optional<std::string> afterRest;
  int attribution = 0;
  int full = 0;
};
// Runs tone-bench --quick and prints its figures after `name`.
BenchReport runQuickToneBench(const std::string& name);

// The Linux platform without a terminal, with one key that arrives half a
// note after the aimed note is heard, by the output's own measure (as it
// tells when the key is looked for); the delay it reports as each tone
// starts is kept.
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
  bool aimed_ = false;
};

// A putt meter on `platform`, aimed at the note of step 30 (note 30, rising):
// the key takes it, and the output had reported its delay by then.
void expectAimedPuttMeterTakesItsNote(AimingPlatform& platform);

}  // namespace golf::testing
