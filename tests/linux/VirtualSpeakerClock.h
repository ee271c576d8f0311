// A virtual clock for the speaker's audio loop, run on the test's thread:
// time moves only when the loop sleeps or waits, to the instant it sleeps
// until or to the next scripted event, whichever comes first. Events are
// what the game's thread would do meanwhile (start a tone, release the
// device); a wake-up can be scripted to come late, as on a loaded machine.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/linux/audio/SpeakerClock.h"

namespace golf::testing {

class VirtualSpeakerClock : public SpeakerClock {
 public:
  // Runs `action` once the clock reaches `when` (events at one instant in
  // the order they were added).
  void at(TimePoint when, std::function<void()> action);
  // The first wake-up from a sleep that ends at or after `from` comes
  // `late` after the instant slept until.
  void lateWakeUp(TimePoint from, TimePoint late);

  TimePoint now() override { return now_; }
  void sleepUntil(TimePoint instant) override;
  void wait(std::unique_lock<std::mutex>& lock,
            std::condition_variable& changed, std::optional<TimePoint> deadline,
            const std::function<bool()>& ready) override;

 private:
  // Moves to the next event if it is due by `until`; false when none is.
  bool runNextEvent(TimePoint until, std::unique_lock<std::mutex>* lock);

  TimePoint now_{0};
  std::multimap<TimePoint, std::function<void()>> events_;
  std::map<TimePoint, TimePoint> lateWakeUps_;
};

}  // namespace golf::testing
