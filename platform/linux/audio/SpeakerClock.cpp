/*
 * Forwards the speaker's time, sleeps and waits to the monotonic clock and a condition variable,
 * through one shared instance.
 */
#include "platform/linux/audio/SpeakerClock.h"

#include <chrono>

#include "platform/linux/clock/MonotonicClock.h"

namespace golf {
namespace {

class MonotonicSpeakerClock : public SpeakerClock {
 public:
  TimePoint now() override { return monotonicNow(); }
  void sleepUntil(TimePoint instant) override { golf::sleepUntil(instant); }
  void wait(std::unique_lock<std::mutex>& lock,
            std::condition_variable& changed, std::optional<TimePoint> deadline,
            const std::function<bool()>& ready) override {
    if (!deadline) {
      changed.wait(lock, ready);
      return;
    }
    // The standard steady clock is the monotonic clock on Linux.
    const std::chrono::steady_clock::time_point until(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            *deadline));
    // Both waits test ready() before blocking and again after each wakeup, so a change made
    // earlier is not missed and a spurious wakeup does not end the wait.
    changed.wait_until(lock, until, ready);
  }
};

}  // namespace

SpeakerClock& monotonicSpeakerClock() {
  static MonotonicSpeakerClock clock;
  return clock;
}

}  // namespace golf
