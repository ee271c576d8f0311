// The audio output by the other ways a machine plays it. Through the
// PulseAudio protocol, as desktops that run PulseAudio are reached: ALSA's
// pulse plugin to a server that speaks it (run through
// tests/support/with-pipewire.sh --pulse), the same smoke as through the
// server's own ALSA plugin, at its own period and at a forced one. And
// plain ALSA with no server at all: ALSA's null device behind its file
// plugin, which keeps what is written; it keeps no real time, so what is
// checked there is that the device opens, that what is written is as long
// as what was played, and that the program costs little CPU (the timing
// rule of a stall is checked on the fake device).
//
// Each suite routes ALSA's default device with an asoundrc of its own, in
// an XDG_CONFIG_HOME of its own: PulseProtocol.* through the helper's
// private server, PlainAlsa.* with no server and a runtime directory of
// its own, so that none can be found.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "audio_server/ServerRuns.h"
#include "core/Core.h"
#include "core/PuttMeter.h"
#include "support/Paths.h"
#include "support/ScratchDir.h"

namespace golf::testing {
namespace {

using std::chrono::milliseconds;

// Writes `text` as the asoundrc ALSA reads from XDG_CONFIG_HOME.
void writeAsoundrc(const std::filesystem::path& configHome,
                   const std::string& text) {
  std::filesystem::create_directories(configHome / "alsa");
  std::ofstream(configHome / "alsa" / "asoundrc") << text;
}

// The process's own CPU time and its children's, in seconds.
double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
             1e6;
}

// --- Through the PulseAudio protocol -----------------------------------

class PulseProtocol : public ::testing::TestWithParam<ServerClock> {
 protected:
  static void SetUpTestSuite() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr) << "run through with-pipewire.sh --pulse";
    writeAsoundrc(config,
                  "pcm.!default { type pulse }\n"
                  "ctl.!default { type pulse }\n");
  }
  void SetUp() override {
    ASSERT_TRUE(setServerClock(GetParam()))
        << "the server does not run at " << GetParam().name;
  }
};

// The clients the server has, by the way they reach it.
int clientsOf(const std::string& api) {
  const ProgramRun dump = runProgram("pw-dump");
  int clients = 0;
  for (const std::string& line : dump.lines) {
    if (line.find("\"client.api\": \"" + api + "\"") != std::string::npos) {
      ++clients;
    }
  }
  return clients;
}

TEST_P(PulseProtocol, AMeterKeyTakesTheNoteAimedAt) {
  AimingPlatform platform(30, milliseconds(30));
  // The speaker's device is open: through the protocol, not the server's
  // own ALSA plugin.
  EXPECT_GE(clientsOf("pipewire-pulse"), 1);
  EXPECT_EQ(clientsOf("alsa"), 0);
  ASSERT_NO_FATAL_FAILURE(expectAimedPuttMeterTakesItsNote(platform));
  // The delay is the one the protocol reports, which may be less than the
  // server's period: the key is placed by it all the same.
  std::printf("PulseAudio protocol, %s: the meter's latency %.1f ms\n",
              GetParam().name,
              static_cast<double>(platform.latency->count()) / 1e6);
}

TEST_P(PulseProtocol, ASamplePlaysToItsLength) {
  const ProgramRun run = runProgram(wplayCommand(testSample));
  std::printf(
      "PulseAudio protocol, %s: %s, %.2f s long: the player ran "
      "%.2f s\n",
      GetParam().name, testSample, testSampleSeconds, run.seconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_GE(run.seconds, testSampleSeconds);
  EXPECT_LT(run.seconds,
            testSampleSeconds * 1.1 +
                2 * static_cast<double>(blockTime(GetParam()).count()) / 1e9);
}

TEST_P(PulseProtocol, ToneBenchPrintsTheLatencyAndFullAttribution) {
  const BenchReport bench =
      runQuickToneBench(std::string("PulseAudio protocol, ") + GetParam().name);
  ASSERT_EQ(bench.run.status, 0);
  ASSERT_TRUE(bench.latencyMs.has_value()) << bench.run.lines.front();
  EXPECT_TRUE(bench.afterRest.has_value());
  EXPECT_EQ(bench.attribution, 20);
  EXPECT_EQ(bench.full, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, PulseProtocol,
    ::testing::Values(ServerClock{"ItsOwnQuantum", 0, 48000},
                      ServerClock{"Quantum2048", 2048, 48000}),
    [](const ::testing::TestParamInfo<ServerClock>& param) {
      return std::string(param.param.name);
    });

// --- Plain ALSA, no server -----------------------------------------------

class PlainAlsa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<ScratchDir>("plain-alsa");
    const std::filesystem::path& dir = scratch_->path();
    // No server can be found from here, and ALSA reads this one's asoundrc.
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("PULSE_SERVER");
    writeAsoundrc(dir,
                  "pcm.!default {\n"
                  "  type file\n"
                  "  slave.pcm \"null\"\n"
                  "  file \"" +
                      written().string() +
                      "\"\n"
                      "  format \"raw\"\n"
                      "}\n");
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override { std::filesystem::remove(written()); }

  // What the device was given, as the file plugin keeps it.
  static std::filesystem::path written() {
    return scratch_->path() / "written.raw";
  }
  static std::uintmax_t bytesWritten() {
    std::error_code missing;
    const auto size = std::filesystem::file_size(written(), missing);
    return missing ? 0 : size;
  }

  static std::unique_ptr<ScratchDir> scratch_;
};

std::unique_ptr<ScratchDir> PlainAlsa::scratch_;

TEST_F(PlainAlsa, TheDeviceOpens) {
  const ProgramRun run = runProgram("'" + binDir() + "/wplay' --probe");
  EXPECT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines.front());
}

TEST_F(PlainAlsa, TheSampleIsWrittenWhole) {
  const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
  const ProgramRun run = runProgram(wplayCommand(testSample));
  const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  EXPECT_EQ(run.status, 0);
  // clap.wav: 22050 Hz, mono, 16 bits, played at its own rate.
  const auto expected =
      static_cast<std::uintmax_t>(testSampleSeconds * 22050) * 2;
  std::printf(
      "plain ALSA: %s written as %ju bytes (%ju expected) in %.2f s, "
      "%.2f s of CPU\n",
      testSample, bytesWritten(), expected, run.seconds, cpu);
  EXPECT_EQ(bytesWritten(), expected);
  EXPECT_LT(cpu, 0.5);
}

// The speaker keeps its own pace on a device that never blocks: what it
// writes over a meter is as long as the meter, and it costs little.
TEST_F(PlainAlsa, TheSpeakerWritesInRealTimeAndCostsLittle) {
  AimingPlatform platform(30, milliseconds(30));
  const auto wallBefore = std::chrono::steady_clock::now();
  const double cpuBefore = cpuSeconds(RUSAGE_SELF);
  ASSERT_NO_FATAL_FAILURE(expectAimedPuttMeterTakesItsNote(platform));
  const double wall = std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - wallBefore)
                          .count();
  const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
  const double seconds = static_cast<double>(bytesWritten()) / 2 / 48000;
  std::printf(
      "plain ALSA: a meter of %.2f s, %.2f s of sound written, CPU "
      "%.1f %% of a core\n",
      wall, seconds, cpu / wall * 100);
  // Written while a tone sounds (not in the pauses before the cues).
  EXPECT_GT(seconds, 0.2 * wall);
  EXPECT_LT(seconds, 1.1 * wall);
  EXPECT_LT(cpu / wall, 0.2);
}

TEST_F(PlainAlsa, ToneBenchPrintsItsFigures) {
  const BenchReport bench = runQuickToneBench("plain ALSA");
  ASSERT_EQ(bench.run.status, 0);
  ASSERT_TRUE(bench.latencyMs.has_value()) << bench.run.lines.front();
  EXPECT_EQ(bench.attribution, 20);
  EXPECT_EQ(bench.full, 20);
}

}  // namespace
}  // namespace golf::testing
