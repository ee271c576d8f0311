// The speaker's sound as samples: a square wave at the current tone's
// frequency while the tone lasts, silence otherwise. The wave's phase runs
// on from one tone to the next, so back-to-back notes join without a click.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Platform.h"

namespace golf {

struct ToneSpan {
  int frequencyHz = 0;  // 0: silence
  TimePoint startedAt{0};
  TimePoint endsAt{0};
};

class SquareWave {
 public:
  static constexpr std::int16_t amplitude = 6000;

  explicit SquareWave(unsigned sampleRate) : sampleRate_(sampleRate) {}

  // Fills `count` mono samples, the first of which sounds at `firstFrame`.
  // `previous` is the tone before `current`, for frames that fall before
  // `current` started.
  void render(std::int16_t* samples, std::size_t count, TimePoint firstFrame,
              const ToneSpan& current, const ToneSpan& previous);

  TimePoint frameTime(std::size_t frames) const;
  unsigned sampleRate() const { return sampleRate_; }

 private:
  unsigned sampleRate_;
  // Through one cycle, in 1/sampleRate_ of a cycle: exact for whole-Hz
  // pitches.
  std::uint64_t phase_ = 0;
};

}  // namespace golf
