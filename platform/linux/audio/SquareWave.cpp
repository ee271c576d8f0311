/*
 * Turns tone spans into square-wave samples, choosing the tone frame by frame and carrying the
 * phase over from call to call.
 */
#include "platform/linux/audio/SquareWave.h"

namespace golf {

TimePoint SquareWave::frameTime(std::size_t frames) const {
  return TimePoint{static_cast<std::int64_t>(frames) * 1'000'000'000 /
                   sampleRate_};
}

void SquareWave::render(std::int16_t* samples, std::size_t count,
                        TimePoint firstFrame, const ToneSpan& current,
                        const ToneSpan& previous) {
  for (std::size_t i = 0; i < count; ++i) {
    TimePoint at = firstFrame + frameTime(i);
    const ToneSpan& tone = at >= current.startedAt ? current : previous;
    if (tone.frequencyHz > 0 && at >= tone.startedAt && at < tone.endsAt) {
      // The first half of a cycle is high: at 48000 samples a second and 440 Hz, phase_ runs 0,
      // 440, ... 23760 for 55 high frames.
      samples[i] = 2 * phase_ < sampleRate_
                       ? amplitude
                       : static_cast<std::int16_t>(-amplitude);
      phase_ =
          (phase_ + static_cast<std::uint64_t>(tone.frequencyHz)) % sampleRate_;
    } else {
      samples[i] = 0;
    }
  }
}

}  // namespace golf
