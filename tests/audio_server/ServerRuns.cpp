/*
 * Runs the player and the tone benchmark through the shell and turns their output into values a
 * test can check, and times one simulated key press against the sound output. Command builders
 * return quoted strings, which runProgram executes and runQuickToneBench parses. AimingPlatform
 * counts tones as they start, fixes a due time for its key at the aimed one, and hands the key out
 * from pollKey once that time has passed.
 */
#include "audio_server/ServerRuns.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/Core.h"
#include "core/PuttMeter.h"
#include "support/Paths.h"

namespace golf::testing {

namespace {

LinuxPlatformOptions withoutTerminal() {
  LinuxPlatformOptions o;
  o.terminal = false;
  o.audio = true;
  return o;
}

}  // namespace

// Only the script's path is quoted; the arguments stay bare so that the shell splits them into
// words.
std::string serverHelper(const std::string& arguments) {
  return "'" + sourceDir() + "/tests/support/with-pipewire.sh' " + arguments;
}

void PrintTo(const ServerClock& clock, std::ostream* out) {
  *out << clock.name;
}

// Widened to 64 bits before multiplying, as the product overflows an int: 1024 frames at 48000 Hz
// give 21333333, the fraction cut off. The rate must not be 0 even when the quantum is.
TimePoint blockTime(const ServerClock& clock) {
  return TimePoint{static_cast<std::int64_t>(clock.quantum) * 1'000'000'000 /
                   clock.rate};
}

bool setServerClock(const ServerClock& clock) {
  // Nothing to set, so the helper is not run and this counts as success.
  if (clock.quantum == 0) return true;
  return std::system(serverHelper("--clock " + std::to_string(clock.quantum) +
                                  " " + std::to_string(clock.rate))
                         .c_str()) == 0;
}

std::string wplayCommand(const std::string& sampleName) {
  return "'" + binDir() + "/wplay' /q '" + sourceDir() + "/assets/samples/" +
         sampleName + "'";
}

std::string toneBenchCommand(const std::string& arguments) {
  return "'" + binDir() + "/tone-bench' " + arguments;
}

// A status of -1 means that the shell could not be started or did not exit normally. The time
// includes the wait in pclose for the program's end.
ProgramRun runProgram(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  FILE* out = popen((command + " 2>&1").c_str(), "r");
  ProgramRun run{-1, 0, {}};
  if (out == nullptr) return run;
  char text[512];
  // A line longer than 511 characters arrives in pieces, each stored as its own entry.
  while (std::fgets(text, sizeof text, out) != nullptr) {
    std::string line(text);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    run.lines.push_back(line);
  }
  const int status = pclose(out);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  return run;
}

BenchReport runQuickToneBench(const std::string& name) {
  BenchReport report;
  report.run = runProgram(toneBenchCommand("--quick"));
  int latencyMs = 0;
  // "none" in place of the number converts nothing, so the latency stays empty.
  if (!report.run.lines.empty() &&
      std::sscanf(report.run.lines.front().c_str(),
                  "audio output latency: %d ms", &latencyMs) == 1) {
    report.latencyMs = latencyMs;
  }
  if (!report.run.lines.empty()) {
    std::printf("%s: %s\n", name.c_str(), report.run.lines.front().c_str());
  }
  for (const std::string& line : report.run.lines) {
    if (line.rfind("after a rest: ", 0) == 0) {
      report.afterRest = line;
      std::printf("%s: %s\n", name.c_str(), line.c_str());
    }
    if (line.rfind("heard-note attribution: ", 0) != 0) continue;
    ++report.attribution;
    int right = 0, tried = 0;
    // The prefix just matched ends in ": ", so the search cannot fail; the last one stands before
    // the counts. 12/12 is full, while 11/12 and 0/0 are not.
    const auto at = line.rfind(": ");
    if (std::sscanf(line.c_str() + at, ": %d/%d notes", &right, &tried) == 2 &&
        right == tried && tried > 0) {
      ++report.full;
    }
  }
  std::printf("%s: attribution %d of %d lines full\n", name.c_str(),
              report.full, report.attribution);
  return report;
}

void expectAimedPuttMeterTakesItsNote(AimingPlatform& platform) {
  ASSERT_TRUE(platform.audible()) << "no audio output";
  Core core(platform);
  core.tones.resetMusicState();
  const float stop = runPuttMeter(core);
  ASSERT_TRUE(platform.latency.has_value())
      << "no delay reported at the aimed note";
  EXPECT_EQ(stop, 30.0f);
}

AimingPlatform::AimingPlatform(int aimedStep, TimePoint halfNote)
    : LinuxPlatform(withoutTerminal()),
      aimedStep_(aimedStep),
      halfNote_(halfNote) {}

void AimingPlatform::startTone(int frequencyHz, int counts, TimePoint endsAt) {
  // Taken before the base class call, so that time spent in it does not shift the start.
  const TimePoint started = now();
  LinuxPlatform::startTone(frequencyHz, counts, endsAt);
  toneStarts.push_back(started);
  toneLatencies.push_back(outputLatency());
  // With 3 cue notes and aimed step 30 this is the 34th tone. Equality makes it happen once.
  if (static_cast<int>(toneStarts.size()) == cueNotes + aimedStep_ + 1) {
    // The latency is known once the tones before have been written.
    latency = toneLatencies.back();
    aimedStartedAt = started;
    // Without a delay reported the key comes all the same, so that the
    // meter ends (on a note the test then finds wrong) instead of running
    // for ever.
    keyArrives_ = started + latency.value_or(TimePoint{0}) + halfNote_;
    aimed_ = true;
  }
}

std::optional<KeyEvent> AimingPlatform::pollKey() {
  // Half a note after the aimed note is heard as the output says now: a
  // delay that changed meanwhile (a server that grew its buffer) is
  // followed.
  if (aimed_ && keyArrives_ && latency) {
    keyArrives_ = audibleTime(aimedStartedAt) + halfNote_;
  }
  if (!keyArrives_ || now() < *keyArrives_) return std::nullopt;
  // Stamped with the time it was due, not the time of this poll; the reset below keeps it from
  // being sent twice.
  KeyEvent key{" ", *keyArrives_};
  keyArrives_.reset();
  return key;
}

void AimingPlatform::meterNote(MeterLadder, int note, TimePoint audibleAt) {
  notes.push_back(note);
  heardAt.push_back(audibleAt);
}

}  // namespace golf::testing
