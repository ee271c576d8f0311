// The player's end of a sound, on the fake device: what was written is
// played to its end before drain() returns, a device that has gone is
// reported at once, and one that never finishes is given up (and stopped)
// a second after it should have finished. A server that stalls only holds
// the sound up, unless it takes nothing for longer than a real one stalls;
// one that takes long blocks plays it as any other.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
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
  // The server's period, and the device's (the player's, about 50 ms).
  std::size_t serverPeriod;
  std::size_t periodFrames;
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
  settings.serverPeriod = c.serverPeriod;
  settings.periodFrames = c.periodFrames;
  FakePcm device(clock, settings);
  if (c.faults) c.faults(device);
  auto output = device.open();
  ASSERT_NE(output, nullptr);
  PcmOutputWriter writer(*output, clock);
  // Half a second of sound: the last 200 ms of it still held when the
  // write returns.
  const std::vector<std::int16_t> sound(24000, 1000);
  ASSERT_EQ(writer.write(sound.data(), sound.size()), c.written);
  if (c.written != PcmWrite::Written) return;
  EXPECT_EQ(writer.drain(), c.drained);
  // Through a server's blocks, within one of them.
  const double slack = c.serverPeriod > 0 ? 171.0 : 3.0;
  EXPECT_NEAR(static_cast<double>(clock.now().count()) / 1e6, c.returnsAtMs,
              slack);
  EXPECT_EQ(static_cast<int>(device.stops().size()), c.stops);
  if (c.drained) {
    // All of it heard.
    const std::vector<HeardSpan> heard = device.heard();
    ASSERT_FALSE(heard.empty());
    TimePoint heardFor{0};
    for (const HeardSpan& span : heard) heardFor += span.end - span.start;
    EXPECT_NEAR(static_cast<double>(heardFor.count()) / 1e6, 500, 0.03);
  }
}

const DrainCase drainCases[] = {
    {"PlaysToTheEnd", {}, 0, 128, PcmWrite::Written, true, 500, 0},
    // The server gone while it drains: found out within a period.
    {"ServerGoneDuringTheDrain",
     [](FakePcm& d) {
       d.serverGone({ms(400), ms(1e9)});
     },
     0, 128, PcmWrite::Written, false, 401, 0},
    // Refused at once (the player must not say it played the sound).
    {"FailsAtOnce", [](FakePcm& d) { d.drainFails(); }, 0, 128,
     PcmWrite::Written, false, 300, 0},
    // The delay held (200 ms) and a second: then dropped.
    {"NeverFinishes", [](FakePcm& d) { d.drainsForEver(); }, 0, 128,
     PcmWrite::Written, false, 300 + 200 + 1000, 1},
    // Gone while it was written: the write says so within a few periods.
    {"ServerGoneWhileWriting",
     [](FakePcm& d) {
       d.serverGone({ms(100), ms(1e9)});
     },
     0, 128, PcmWrite::Lost, false, 0, 0},
    // Stalled while it is written, or while it drains: played to its end,
    // that much later.
    {"StallWhileWriting",
     [](FakePcm& d) {
       d.stalls({ms(150), ms(300)});
     },
     0, 128, PcmWrite::Written, true, 650, 0},
    {"StallWhileDraining",
     [](FakePcm& d) {
       d.stalls({ms(400), ms(550)});
     },
     0, 128, PcmWrite::Written, true, 650, 0},
    // Taking nothing for longer than twice its delay (200 ms held): lost.
    {"StallOfTwoSeconds",
     [](FakePcm& d) {
       d.stalls({ms(150), ms(2150)});
     },
     0, 128, PcmWrite::Lost, false, 0, 0},
    // A server's long blocks, through the player's period of 50 ms: the
    // sound is played whole, its first block taken at the server's next
    // cycle and heard during the one after.
    {"Quantum8192", {}, 8192, 2400, PcmWrite::Written, true, 500 + 341, 0},
    {"Quantum8192AndAStall",
     [](FakePcm& d) {
       d.stalls({ms(150), ms(300)});
     },
     8192, 2400, PcmWrite::Written, true, 650 + 341, 0},
};

INSTANTIATE_TEST_SUITE_P(PcmOutputWriter, Drain,
                         ::testing::ValuesIn(drainCases),
                         [](const ::testing::TestParamInfo<DrainCase>& param) {
                           return std::string(param.param.name);
                         });

// The writer's waits for room on a device that has none: one that times
// out is not a failure (the write gives up its frames at its deadline, or
// the device is lost once it has taken nothing for longer than a real
// server stalls), and one that answers "not now" at once is waited out
// without asking again at once, until the device has room.
struct WaitCase {
  const char* name;
  std::function<void(FakePcm&)> faults;
  std::optional<double> deadlineMs;
  PcmWrite written;
  // When the write returns, and how much of the second's sound is heard.
  double returnsAtMs;
  double heardMs;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class Waits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waits, ForRoomEndAsTheDeviceAnswers) {
  const WaitCase& c = GetParam();
  VirtualSpeakerClock clock;
  FakePcm device(clock, FakePcmSettings{});
  c.faults(device);
  auto output = device.open();
  ASSERT_NE(output, nullptr);
  PcmOutputWriter writer(*output, clock);
  const std::vector<std::int16_t> sound(48000, 1000);
  std::optional<TimePoint> deadline;
  if (c.deadlineMs) deadline = ms(*c.deadlineMs);
  EXPECT_EQ(writer.write(sound.data(), sound.size(), {}, deadline), c.written);
  EXPECT_NEAR(static_cast<double>(clock.now().count()) / 1e6, c.returnsAtMs,
              3.0);
  TimePoint heardFor{0};
  for (const HeardSpan& span : device.heard())
    heardFor += span.end - span.start;
  EXPECT_NEAR(static_cast<double>(heardFor.count()) / 1e6, c.heardMs, 3.0);
}

const WaitCase waitCases[] = {
    // Stalled from 100 ms: its waits time out until the write's deadline. What
    // the device held then (its buffer, 21.3 ms) is heard when it resumes.
    {"TimesOutUntilTheDeadline",
     [](FakePcm& d) {
       d.stalls({ms(100), ms(1000)});
     },
     200.0, PcmWrite::Dropped, 200, 121.3},
    // Without a deadline, until it has taken nothing for 250 ms.
    {"TimesOutUntilTheDeviceIsLost",
     [](FakePcm& d) {
       d.stalls({ms(100), ms(5000)});
     },
     std::nullopt, PcmWrite::Lost, 350, 121.3},
    // "Not now" for a tenth of a second: the whole second written, played
    // without a break, the last of it held as the write returns (all the
    // buffer takes but a period).
    {"AnswersNotNowThenFindsRoom",
     [](FakePcm& d) {
       d.waitsAnswerNotNow({ms(100), ms(200)});
     },
     std::nullopt, PcmWrite::Written, 1000 - 21.3 + 2.7, 1000},
};

INSTANTIATE_TEST_SUITE_P(PcmOutputWriter, Waits, ::testing::ValuesIn(waitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace golf::testing
