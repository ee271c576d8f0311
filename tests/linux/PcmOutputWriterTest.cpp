// The player's end of a sound, on the fake device: what was written is
// played to its end before drain() returns, a device that has gone is
// reported at once, and one that never finishes is given up (and stopped)
// a second after it should have finished.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "linux/FakePcm.h"
#include "linux/VirtualSpeakerClock.h"
#include "platform/linux/audio/PcmOutputWriter.h"

namespace golf::testing {
namespace {

TimePoint ms(double value) {
  return TimePoint{static_cast<std::int64_t>(value * 1e6)};
}

struct DrainCase {
  const char* name;
  std::function<void(FakePcm&)> faults;
  PcmWrite written;
  bool drained;
  // When drain() returns, from the start (when it is expected to).
  double returnsAtMs;
  int stops;
};

void PrintTo(const DrainCase& c, std::ostream* out) { *out << c.name; }

class Drain : public ::testing::TestWithParam<DrainCase> {};

TEST_P(Drain, TheSoundIsPlayedToItsEndOrTheFailureReported) {
  const DrainCase& c = GetParam();
  VirtualSpeakerClock clock;
  FakePcmSettings settings;
  settings.bufferFrames = 200 * 48;  // 200 ms, as a long buffer
  FakePcm device(clock, settings);
  if (c.faults) c.faults(device);
  auto output = device.opener()();
  ASSERT_NE(output, nullptr);
  PcmOutputWriter writer(*output, clock);
  // Half a second of sound: the last 200 ms of it still held when the
  // write returns.
  const std::vector<std::int16_t> sound(24000, 1000);
  ASSERT_EQ(writer.write(sound.data(), sound.size()), c.written);
  if (c.written != PcmWrite::Written) return;
  EXPECT_EQ(writer.drain(), c.drained);
  EXPECT_NEAR(static_cast<double>(clock.now().count()) / 1e6, c.returnsAtMs,
              3.0);
  EXPECT_EQ(static_cast<int>(device.stops().size()), c.stops);
  if (c.drained) {
    // All of it heard.
    const std::vector<HeardSpan> heard = device.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(
        static_cast<double>((heard.front().end - heard.front().start).count()) /
            1e6,
        500, 0.03);
  }
}

const DrainCase drainCases[] = {
    {"PlaysToTheEnd", {}, PcmWrite::Written, true, 500, 0},
    // The server gone while it drains: found out within a period.
    {"ServerGoneDuringTheDrain",
     [](FakePcm& d) {
       d.serverGone({ms(400), ms(1e9)});
     },
     PcmWrite::Written, false, 401, 0},
    // The delay held (200 ms) and a second: then dropped.
    {"NeverFinishes", [](FakePcm& d) { d.drainsForEver(); }, PcmWrite::Written,
     false, 300 + 200 + 1000, 1},
    // Gone while it was written: the write says so within a few periods.
    {"ServerGoneWhileWriting",
     [](FakePcm& d) {
       d.serverGone({ms(100), ms(1e9)});
     },
     PcmWrite::Lost, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(PcmOutputWriter, Drain,
                         ::testing::ValuesIn(drainCases),
                         [](const ::testing::TestParamInfo<DrainCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace golf::testing
