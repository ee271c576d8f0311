// The speaker's samples: a tone sounds for exactly its length, the wave is
// square at the tone's pitch, and one note runs into the next without a
// break in the wave.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/audio/SquareWave.h"

namespace golf {
namespace {

constexpr unsigned rate = 48000;
constexpr std::int16_t high = SquareWave::amplitude;
constexpr std::int16_t low = -SquareWave::amplitude;

TimePoint ms(double value) {
  return TimePoint{static_cast<std::int64_t>(value * 1e6)};
}

std::vector<std::int16_t> render(SquareWave& wave, std::size_t count,
                                 TimePoint first, const ToneSpan& current,
                                 const ToneSpan& previous = {}) {
  std::vector<std::int16_t> samples(count);
  wave.render(samples.data(), count, first, current, previous);
  return samples;
}

TEST(SquareWave, AToneSoundsForItsLengthAtItsPitch) {
  SquareWave wave(rate);
  // 1000 Hz for 10 ms: 480 samples, 24 high then 24 low, then silence.
  std::vector<std::int16_t> samples =
      render(wave, 600, ms(0), {1000, ms(0), ms(10)});
  for (std::size_t i = 0; i < 480; ++i) {
    EXPECT_EQ(samples[i], (i % 48) < 24 ? high : low) << i;
  }
  for (std::size_t i = 480; i < 600; ++i) EXPECT_EQ(samples[i], 0) << i;
}

TEST(SquareWave, BackToBackNotesKeepThePhase) {
  SquareWave wave(rate);
  // 1000 Hz for 0.25 ms (12 samples: half of a high half-cycle), then 500
  // Hz from there: the wave goes on high for 24 more samples (the rest of
  // the half-cycle at the slower pitch) instead of starting a new cycle.
  ToneSpan first{1000, ms(0), ms(0.25)};
  ToneSpan second{500, ms(0.25), ms(100)};
  std::vector<std::int16_t> a = render(wave, 12, ms(0), first);
  std::vector<std::int16_t> b = render(wave, 96, ms(0.25), second, first);
  for (std::int16_t s : a) EXPECT_EQ(s, high);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(b[i], high) << i;
  for (std::size_t i = 24; i < 72; ++i) EXPECT_EQ(b[i], low) << i;
  for (std::size_t i = 72; i < 96; ++i) EXPECT_EQ(b[i], high) << i;
}

TEST(SquareWave, FramesBeforeANewToneBelongToThePreviousOne) {
  SquareWave wave(rate);
  // The new tone was started 1 ms into this block: its first millisecond
  // still plays the previous tone, then the new one's own pitch.
  ToneSpan previous{2000, ms(-5), ms(10)};
  ToneSpan current{0, ms(1), ms(10)};  // a rest
  std::vector<std::int16_t> samples =
      render(wave, 96, ms(0), current, previous);
  for (std::size_t i = 0; i < 48; ++i) EXPECT_NE(samples[i], 0) << i;
  for (std::size_t i = 48; i < 96; ++i) EXPECT_EQ(samples[i], 0) << i;
}

}  // namespace
}  // namespace golf
