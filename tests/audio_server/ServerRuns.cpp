#include "audio_server/ServerRuns.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>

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

std::string serverHelper(const std::string& arguments) {
  return "'" + sourceDir() + "/tests/support/with-pipewire.sh' " + arguments;
}

std::string wplayCommand(const std::string& sampleName) {
  return "'" + binDir() + "/wplay' /q '" + sourceDir() + "/assets/samples/" +
         sampleName + "'";
}

std::string toneBenchCommand(const std::string& arguments) {
  return "'" + binDir() + "/tone-bench' " + arguments;
}

ProgramRun runProgram(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  FILE* out = popen((command + " 2>&1").c_str(), "r");
  ProgramRun run{-1, 0, {}};
  if (out == nullptr) return run;
  char text[512];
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

AimingPlatform::AimingPlatform(int aimedStep, TimePoint halfNote)
    : LinuxPlatform(withoutTerminal()),
      aimedStep_(aimedStep),
      halfNote_(halfNote) {}

void AimingPlatform::startTone(int frequencyHz, int counts, TimePoint endsAt) {
  const TimePoint started = now();
  LinuxPlatform::startTone(frequencyHz, counts, endsAt);
  toneStarts.push_back(started);
  toneLatencies.push_back(outputLatency());
  if (static_cast<int>(toneStarts.size()) == cueNotes + aimedStep_ + 1) {
    // The latency is known once the tones before have been written.
    latency = toneLatencies.back();
    aimedStartedAt = started;
    if (latency) keyArrives_ = started + *latency + halfNote_;
  }
}

std::optional<KeyEvent> AimingPlatform::pollKey() {
  if (!keyArrives_ || now() < *keyArrives_) return std::nullopt;
  KeyEvent key{" ", *keyArrives_};
  keyArrives_.reset();
  return key;
}

void AimingPlatform::meterNote(MeterLadder, int note, TimePoint audibleAt) {
  notes.push_back(note);
  heardAt.push_back(audibleAt);
}

}  // namespace golf::testing
