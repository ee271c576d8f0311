/*
 * Reads and sleeps on CLOCK_MONOTONIC, converting between its timespec and the game's TimePoint.
 */
#include "platform/linux/clock/MonotonicClock.h"

#include <cerrno>
#include <chrono>

namespace golf {

TimePoint monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) +
         std::chrono::nanoseconds(now.tv_nsec);
}

timespec toTimespec(TimePoint time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
  timespec out{};
  out.tv_sec = static_cast<time_t>(seconds.count());
  out.tv_nsec = static_cast<long>((time - seconds).count());
  return out;
}

void sleepUntil(TimePoint instant) {
  const timespec until = toTimespec(instant);
  // The deadline is absolute, so starting again after a signal does not lengthen the sleep, and an
  // instant already past returns at once.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) ==
         EINTR) {
  }
}

}  // namespace golf
