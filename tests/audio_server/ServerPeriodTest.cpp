// The audio output against a real server that takes its audio in blocks of
// its own period (its quantum), as servers set against crackling, on
// Bluetooth headphones or saving power do: run through
// tests/support/with-pipewire.sh without a buffer of the program's own.
// Before each test the server is set to a quantum and a rate, and a stream
// shows them in effect. At each, a meter's key timed against the output's
// report takes the note aimed at, a sample plays to its length and
// tone-bench prints the latency and full attribution lines. At two of them
// the server stalls for a moment (stopped and continued) in a meter and in
// a sample: the output is not taken for lost, the meter is heard again
// right after, and the sample plays to its end. The figures are printed for
// the record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio_server/ServerRuns.h"

namespace golf::testing {
namespace {

using std::chrono::milliseconds;

double toMs(TimePoint t) { return static_cast<double>(t.count()) / 1e6; }

using Clock = golf::testing::ServerClock;
constexpr const char* sample = testSample;
constexpr double sampleSeconds = testSampleSeconds;
// The stall: this long, this far into the meter or the sample.
constexpr milliseconds stallLength{120};

class ServerAtClock : public ::testing::TestWithParam<Clock> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setServerClock(GetParam()))
        << "the server does not run at " << GetParam().name;
  }
  void TearDown() override {
    if (staller_.joinable()) staller_.join();
  }

  // Stalls the server from another thread, so that the program's own
  // thread goes on meanwhile, as it would.
  void stallServerAfter(milliseconds delay) {
    staller_ = std::thread([delay] {
      std::this_thread::sleep_for(delay);
      EXPECT_EQ(std::system(serverHelper("--stall-server " +
                                         std::to_string(stallLength.count()))
                                .c_str()),
                0);
    });
  }
  void waitForStall() {
    if (staller_.joinable()) staller_.join();
  }

  // A putt meter whose key aims at the note of step 30 (note 30, rising).
  void aimedPuttMeter(AimingPlatform& platform) {
    ASSERT_NO_FATAL_FAILURE(expectAimedPuttMeterTakesItsNote(platform));
    // Through the server about its block's time at least (as measured just
    // before its cycle a little less), and a few blocks at the most.
    EXPECT_GE(*platform.latency, blockTime(GetParam()) * 3 / 4);
    EXPECT_LT(*platform.latency, 4 * blockTime(GetParam()) + milliseconds(50));
  }

  // The player's run, printed for the record.
  ProgramRun playSample(const char* what) {
    const ProgramRun run = runProgram(wplayCommand(sample));
    std::printf("%s: %s, %.2f s long: the player ran %.2f s%s\n",
                GetParam().name, sample, sampleSeconds, run.seconds, what);
    return run;
  }

 private:
  std::thread staller_;
};

TEST_P(ServerAtClock, AMeterKeyTakesTheNoteAimedAt) {
  AimingPlatform platform(30, milliseconds(30));
  aimedPuttMeter(platform);
  std::printf("%s: the meter's latency %.1f ms\n", GetParam().name,
              toMs(*platform.latency));
}

TEST_P(ServerAtClock, ASamplePlaysToItsLength) {
  const ProgramRun run = playSample("");
  EXPECT_EQ(run.status, 0);
  // Within 10 %, and the server's blocks: the last one played after the
  // player has written it, the first taken a cycle after the start.
  EXPECT_GE(run.seconds, sampleSeconds);
  EXPECT_LT(run.seconds,
            sampleSeconds * 1.1 + 2 * toMs(blockTime(GetParam())) / 1000);
}

TEST_P(ServerAtClock, ToneBenchPrintsTheLatencyAndFullAttribution) {
  const BenchReport bench = runQuickToneBench(GetParam().name);
  ASSERT_EQ(bench.run.status, 0);
  ASSERT_TRUE(bench.latencyMs.has_value()) << bench.run.lines.front();
  EXPECT_GE(*bench.latencyMs, static_cast<int>(toMs(blockTime(GetParam()))));
  EXPECT_TRUE(bench.afterRest.has_value());
  EXPECT_EQ(bench.attribution, 20);
  EXPECT_EQ(bench.full, 20);
}

INSTANTIATE_TEST_SUITE_P(Quanta, ServerAtClock,
                         ::testing::Values(Clock{"Quantum256", 256, 48000},
                                           Clock{"Quantum1024", 1024, 48000},
                                           Clock{"Quantum2048", 2048, 48000},
                                           Clock{"Quantum4096", 4096, 48000},
                                           Clock{"Quantum4096At44k1", 4096,
                                                 44100}),
                         [](const ::testing::TestParamInfo<Clock>& param) {
                           return std::string(param.param.name);
                         });

class ServerStall : public ServerAtClock {};

// Stalled in the meter's ladder, a second before the aimed note: never
// taken for lost, heard again right after at the delay it had, and the key
// takes the note aimed at.
TEST_P(ServerStall, AStallInAMeterIsRiddenOut) {
  AimingPlatform platform(30, milliseconds(30));
  // The cues end about 1.7 s after the meter starts: the stall comes at
  // step 11 of the ladder, the aimed note 1.1 s later.
  stallServerAfter(milliseconds(2300));
  aimedPuttMeter(platform);
  waitForStall();
  ASSERT_GT(platform.toneStarts.size(),
            static_cast<std::size_t>(AimingPlatform::cueNotes + 30));
  // Every tone of the ladder was timed by the output: it was never lost.
  const std::size_t ladder = AimingPlatform::cueNotes;
  std::optional<TimePoint> before, worst;
  for (std::size_t i = ladder; i < platform.toneLatencies.size(); ++i) {
    const auto& latency = platform.toneLatencies[i];
    ASSERT_TRUE(latency.has_value()) << "tone " << i << ": no delay reported";
    if (i == ladder + 5) before = *latency;
    if (i > ladder + 5) worst = std::max(worst.value_or(*latency), *latency);
  }
  ASSERT_TRUE(before.has_value());
  // Heard again right after: the delay of the tones at the aimed note back
  // within a block and a half of what it was before the stall.
  const TimePoint atAim = *platform.latency;
  std::printf(
      "%s, stalled %lld ms in a meter: delay before %.1f ms, at most %.1f ms "
      "after, %.1f ms at the aimed note\n",
      GetParam().name, static_cast<long long>(stallLength.count()),
      toMs(*before), toMs(*worst), toMs(atAim));
  EXPECT_LT(atAim, *before + blockTime(GetParam()) * 3 / 2 + milliseconds(20));
}

TEST_P(ServerStall, AStallInASampleIsRiddenOut) {
  stallServerAfter(milliseconds(800));
  const ProgramRun run = playSample(", stalled 120 ms at 0.8 s");
  waitForStall();
  EXPECT_EQ(run.status, 0);
  // Held up by the stall at the most: a server may make up for it.
  const double length = sampleSeconds + toMs(TimePoint{stallLength}) / 1000;
  EXPECT_GE(run.seconds, sampleSeconds);
  EXPECT_LT(run.seconds, length * 1.1 + 2 * toMs(blockTime(GetParam())) / 1000);
}

INSTANTIATE_TEST_SUITE_P(Quanta, ServerStall,
                         ::testing::Values(Clock{"Quantum1024", 1024, 48000},
                                           Clock{"Quantum4096", 4096, 48000}),
                         [](const ::testing::TestParamInfo<Clock>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace golf::testing
