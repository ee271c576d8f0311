/*
 * Turns a recorded voice into a mono sample at kSampleRate, with quiet ends cut and the level
 * raised. Conversion to mono and the new rate comes first, so the trimming and fades can count in
 * samplesIn units. The closing toPcm call sets the peak and fades the end.
 */
#include "assets/generator/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/generator/Dsp.h"

namespace golf::samplegen {
namespace {

Signal toMonoAtSampleRate(const WavSound& spoken) {
  const std::size_t frames = spoken.frameCount();
  Signal mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (unsigned c = 0; c < spoken.channels; ++c) {
      sum += spoken.samples[f * spoken.channels + c];
    }
    mono[f] = sum / spoken.channels / 32768.0;
  }
  // Empty input must leave here, since frames - 1 below would wrap around.
  if (spoken.sampleRate == kSampleRate || frames == 0) return mono;
  const double step = double(spoken.sampleRate) / kSampleRate;
  Signal resampled(std::size_t(double(frames) / step));
  for (std::size_t i = 0; i < resampled.size(); ++i) {
    // From 44100 Hz the step is 2, so output 3 reads position 6; positions between two frames are
    // interpolated linearly.
    const double pos = double(i) * step;
    const std::size_t a = std::min(std::size_t(pos), frames - 1);
    const std::size_t b = std::min(a + 1, frames - 1);
    resampled[i] = mono[a] + (mono[b] - mono[a]) * (pos - double(a));
  }
  return resampled;
}

}  // namespace

std::vector<std::int16_t> tidyVoice(const WavSound& spoken) {
  Signal voice = toMonoAtSampleRate(spoken);
  double loudest = 0;
  // If all is silent the threshold is 0 and nothing counts as below it, so the full length is
  // kept.
  for (double s : voice) loudest = std::max(loudest, std::abs(s));
  // Everything quieter than 1/100 of the peak at the ends is silence.
  const double threshold = loudest / 100;
  std::size_t first = 0;
  while (first < voice.size() && std::abs(voice[first]) < threshold) ++first;
  std::size_t last = voice.size();
  while (last > first && std::abs(voice[last - 1]) < threshold) --last;
  const std::size_t margin = samplesIn(0.01);
  // Compared before subtracting, because an unsigned index would wrap below 0.
  first = first > margin ? first - margin : 0;
  last = std::min(voice.size(), last + margin);
  Signal trimmed(voice.begin() + std::ptrdiff_t(first),
                 voice.begin() + std::ptrdiff_t(last));
  const std::size_t fade = std::min(trimmed.size(), samplesIn(0.005));
  for (std::size_t i = 0; i < fade; ++i) trimmed[i] *= double(i) / double(fade);
  return toPcm(trimmed, 0.9);
}

}  // namespace golf::samplegen
