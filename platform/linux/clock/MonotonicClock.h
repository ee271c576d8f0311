// The monotonic clock the Linux backend tells time by: the game's clock,
// the speaker's frames and the keys' arrivals are all on it.
#pragma once

#include <time.h>

#include "platform/Platform.h"

namespace golf {

TimePoint monotonicNow();

// A length of time (or an instant on the monotonic clock) as a timespec.
timespec toTimespec(TimePoint time);

// Sleeps until `instant` on the monotonic clock, also through signals.
void sleepUntil(TimePoint instant);

}  // namespace golf
