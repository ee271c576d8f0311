// The time the speaker's audio thread keeps: the instant, a sleep until an
// instant, and a wait for the game's thread to change something. The real
// one is the monotonic clock; the tests give the speaker a virtual one, on
// which a whole run of tones plays in no time and the same way every time.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/Platform.h"

namespace golf {

class SpeakerClock {
 public:
  virtual ~SpeakerClock() = default;

  virtual TimePoint now() = 0;
  virtual void sleepUntil(TimePoint instant) = 0;
  // With `lock` held: waits on `changed` until `ready()` holds or, with a
  // `deadline`, until that instant has passed.
  virtual void wait(std::unique_lock<std::mutex>& lock,
                    std::condition_variable& changed,
                    std::optional<TimePoint> deadline,
                    const std::function<bool()>& ready) = 0;
};

// The monotonic clock, shared by every real speaker.
SpeakerClock& monotonicSpeakerClock();

}  // namespace golf
