// The real speaker's clock, which every other speaker test replaces with a
// virtual one: the monotonic clock itself, a sleep that never ends before
// its instant, and the wait for the game's thread, which ends once what it
// waits for holds or, given a deadline, once that has passed, and without
// one only when what it waits for holds. Only lower bounds on time are
// checked: a loaded machine may wake any of them late.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/linux/audio/SpeakerClock.h"
#include "platform/linux/clock/MonotonicClock.h"

namespace golf {
namespace {

using std::chrono::milliseconds;

TEST(SpeakerClock, IsTheMonotonicClock) {
  SpeakerClock& clock = monotonicSpeakerClock();
  const TimePoint before = monotonicNow();
  const TimePoint now = clock.now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, monotonicNow());
  clock.sleepUntil(now + milliseconds(20));
  EXPECT_GE(monotonicNow(), now + milliseconds(20));
}

TEST(SpeakerClock, AWaitThatNothingEndsEndsAtItsDeadline) {
  SpeakerClock& clock = monotonicSpeakerClock();
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_lock lock(mutex);
  const TimePoint deadline = clock.now() + milliseconds(30);
  clock.wait(lock, changed, deadline, [] { return false; });
  EXPECT_GE(clock.now(), deadline);
  EXPECT_TRUE(lock.owns_lock());
}

// What the game's thread changes ends the wait, with a deadline (an hour
// away, which it must not wait for) or without one.
class SpeakerClockWait
    : public ::testing::TestWithParam<std::optional<milliseconds>> {};

TEST_P(SpeakerClockWait, EndsOnceWhatItWaitsForHolds) {
  SpeakerClock& clock = monotonicSpeakerClock();
  std::mutex mutex;
  std::condition_variable changed;
  bool toneStarted = false;
  std::optional<TimePoint> deadline;
  if (GetParam()) deadline = clock.now() + *GetParam();
  std::thread game([&] {
    clock.sleepUntil(clock.now() + milliseconds(20));
    std::lock_guard lock(mutex);
    toneStarted = true;
    changed.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    clock.wait(lock, changed, deadline, [&] { return toneStarted; });
    EXPECT_TRUE(toneStarted);
    EXPECT_TRUE(lock.owns_lock());
  }
  game.join();
}

INSTANTIATE_TEST_SUITE_P(
    SpeakerClock, SpeakerClockWait,
    ::testing::Values(std::optional<milliseconds>(std::chrono::hours(1)),
                      std::nullopt),
    [](const ::testing::TestParamInfo<std::optional<milliseconds>>& param) {
      return std::string(param.param ? "WithADeadline" : "WithoutADeadline");
    });

}  // namespace
}  // namespace golf
