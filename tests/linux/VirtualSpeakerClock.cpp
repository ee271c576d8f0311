/*
 * Sleeping and waiting both drain a time-ordered map of events through runNextEvent, which
 * advances now_ and runs one action on the calling thread. A sleep runs every event due by its
 * wake-up, while a wait stops as soon as its condition holds. now_ never goes backwards, even for
 * an event added late.
 */
#include "linux/VirtualSpeakerClock.h"

#include <algorithm>
#include <stdexcept>

namespace golf::testing {

void VirtualSpeakerClock::at(TimePoint when, std::function<void()> action) {
  events_.emplace(when, std::move(action));
}

void VirtualSpeakerClock::lateWakeUp(TimePoint from, TimePoint late) {
  lateWakeUps_[from] = late;
}

bool VirtualSpeakerClock::runNextEvent(TimePoint until,
                                       std::unique_lock<std::mutex>* lock) {
  if (events_.empty() || events_.begin()->first > until) return false;
  auto event = events_.begin();
  now_ = std::max(now_, event->first);
  // The event leaves the map before it runs, so an action that adds events or sleeps cannot start
  // itself again.
  const std::function<void()> action = std::move(event->second);
  events_.erase(event);
  // The game's thread takes the speaker's lock for what it does.
  if (lock != nullptr) lock->unlock();
  action();
  if (lock != nullptr) lock->lock();
  return true;
}

void VirtualSpeakerClock::sleepUntil(TimePoint instant) {
  TimePoint wake = instant;
  // Finds the latest script starting no later than instant: with from 100 and late 30, a sleep
  // until 120 wakes at 150 and uses the script up.
  const auto late = lateWakeUps_.upper_bound(instant);
  if (late != lateWakeUps_.begin()) {
    // A late wake-up scripted from before now: the first sleep after it.
    const auto from = std::prev(late);
    wake += from->second;
    lateWakeUps_.erase(from);
  }
  while (runNextEvent(wake, nullptr)) {
  }
  now_ = std::max(now_, wake);
}

void VirtualSpeakerClock::wait(std::unique_lock<std::mutex>& lock,
                               std::condition_variable&,
                               std::optional<TimePoint> deadline,
                               const std::function<bool()>& ready) {
  while (!ready()) {
    const TimePoint until = deadline.value_or(TimePoint::max());
    if (runNextEvent(until, &lock)) continue;
    if (!deadline) {
      throw std::logic_error("the speaker waits for ever: nothing is left");
    }
    now_ = std::max(now_, *deadline);
    return;
  }
}

}  // namespace golf::testing
