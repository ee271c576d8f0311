// The whole path of a late audio output, against a real audio server: run
// through tests/support/with-pipewire.sh with KAVRIN_AUDIO_BUFFER_MS=200, so
// that ALSA's default device goes to a private server through a long
// buffer. The output's own report of its delay is what tone-bench prints,
// and a meter stopped by a key timed against it takes the note aimed at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "audio_server/ServerRuns.h"
#include "core/Core.h"
#include "core/PuttMeter.h"
#include "core/SwingMeter.h"
#include "support/Paths.h"

namespace golf::testing {
namespace {

using std::chrono::milliseconds;

void expectLongBuffer() {
  const char* buffer = std::getenv("KAVRIN_AUDIO_BUFFER_MS");
  ASSERT_NE(buffer, nullptr) << "run through with-pipewire.sh with "
                                "KAVRIN_AUDIO_BUFFER_MS=200";
}

struct AimCase {
  const char* name;
  bool swing;
  int aimedStep;  // in the first rise
  int aimedNote;
  TimePoint halfNote;
};

void PrintTo(const AimCase& c, std::ostream* out) { *out << c.name; }

class AudioServerMeter : public ::testing::TestWithParam<AimCase> {};

TEST_P(AudioServerMeter, KeyTimedAgainstTheOutputsLatencyTakesTheNoteAimedAt) {
  expectLongBuffer();
  const AimCase& c = GetParam();
  AimingPlatform platform(c.aimedStep, c.halfNote);
  ASSERT_TRUE(platform.audible()) << "no audio server";
  Core core(platform);
  core.tones.resetMusicState();
  const float stop = c.swing ? runSwingMeter(core) : runPuttMeter(core);

  ASSERT_TRUE(platform.latency.has_value());
  // The long buffer is there: the note sounding when the key arrives is
  // several notes past the one heard.
  EXPECT_GT(*platform.latency, milliseconds(150));
  EXPECT_LT(*platform.latency, milliseconds(300));
  EXPECT_EQ(stop, static_cast<float>(c.aimedNote));
  // The key was read several steps later; the meter ended there.
  ASSERT_GT(platform.notes.size(), static_cast<std::size_t>(c.aimedStep + 3));
  EXPECT_EQ(platform.notes[static_cast<std::size_t>(c.aimedStep)], c.aimedNote);
  // The meter's heard instant for that note is the one the key was timed
  // against, within the jitter of the server's reports.
  const TimePoint heard =
      platform.heardAt[static_cast<std::size_t>(c.aimedStep)];
  const TimePoint off = heard - (platform.aimedStartedAt + *platform.latency);
  EXPECT_LT(std::chrono::abs(off), milliseconds(6))
      << std::chrono::duration<double, std::milli>(off).count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Meters, AudioServerMeter,
    ::testing::Values(AimCase{"SwingRise40", true, 15, 40, milliseconds(13)},
                      AimCase{"PuttRise30", false, 30, 30, milliseconds(30)}),
    [](const ::testing::TestParamInfo<AimCase>& param) {
      return std::string(param.param.name);
    });

TEST(AudioServerBench, ToneBenchReportsTheLatencyThroughTheServer) {
  expectLongBuffer();
  const ProgramRun bench = runProgram(toneBenchCommand(""));
  ASSERT_EQ(bench.status, 0);
  const std::vector<std::string>& lines = bench.lines;
  ASSERT_FALSE(lines.empty());
  int latencyMs = -1;
  ASSERT_EQ(std::sscanf(lines.front().c_str(), "audio output latency: %d ms",
                        &latencyMs),
            1)
      << lines.front();
  EXPECT_GT(latencyMs, 150);
  EXPECT_LT(latencyMs, 300);
  // The attribution lines close the report, every note given its own.
  ASSERT_GE(lines.size(), 20u);
  int full = 0;
  for (std::size_t i = lines.size() - 20; i < lines.size(); ++i) {
    int right = 0, tried = 0;
    const auto at = lines[i].rfind(": ");
    ASSERT_NE(at, std::string::npos) << lines[i];
    ASSERT_EQ(
        std::sscanf(lines[i].c_str() + at, ": %d/%d notes", &right, &tried), 2)
        << lines[i];
    EXPECT_EQ(lines[i].rfind("heard-note attribution: ", 0), 0u) << lines[i];
    if (right == tried && tried > 0) ++full;
  }
  EXPECT_EQ(full, 20);
}

}  // namespace
}  // namespace golf::testing
