/*
 * Makes noise, filters it, adds decaying sines to a buffer and turns the finished buffer into
 * 16-bit samples. Sounds are mixed by plain addition in doubles, with no limit on the level, so
 * toPcm comes last and alone sets the loudness. Times in seconds become indexes through samplesIn,
 * and both add functions stop at the buffer's end instead of growing it.
 */
#include "assets/generator/Dsp.h"

#include <algorithm>
#include <cmath>

namespace golf::samplegen {

std::size_t samplesIn(double seconds) {
  return std::size_t(std::lround(seconds * kSampleRate));
}

std::uint64_t Random::next() {
  // The state steps by an odd constant modulo 2^64, so it takes every 64-bit value once before
  // repeating; the lines below scramble only the copy in z.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53.
double Random::uniform() { return double(next() >> 11) * 0x1.0p-53; }

double Random::between(double low, double high) {
  return low + (high - low) * uniform();
}

void Biquad::set(double b0, double b1, double b2, double a0, double a1,
                 double a2) {
  // Dividing by a0 here spares step() the division. The past samples stay as they are, so retuning
  // in mid-sound does not restart the filter.
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::lowPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::highPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::bandPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Biquad::step(double in) {
  const double out = b0_ * in + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older slot must be filled before the newer is overwritten, or both would hold the same
  // sample.
  x2_ = x1_;
  x1_ = in;
  y2_ = y1_;
  y1_ = out;
  return out;
}

void addPartial(Signal& signal, double start, double frequency,
                double amplitude, double decay) {
  const std::size_t first = samplesIn(start);
  // Past ten time constants the partial is inaudible.
  const std::size_t last =
      std::min(signal.size(), first + samplesIn(decay * 10));
  // A one-millisecond rise keeps the onset from clicking harder than meant.
  const double rise = 0.001 * kSampleRate;
  for (std::size_t i = first; i < last; ++i) {
    const double n = double(i - first);
    const double t = n / kSampleRate;
    const double attack = n < rise ? n / rise : 1.0;
    signal[i] += amplitude * attack * std::exp(-t / decay) *
                 std::sin(2 * kPi * frequency * t);
  }
}

// The filter is a copy, so the caller's keeps its state. The generator is shared and gives one
// draw per sample written, so a changed length shifts all later noise.
void addNoiseBurst(Signal& signal, Random& random, double start, double length,
                   double amplitude, double decay, Biquad filter) {
  const std::size_t first = samplesIn(start);
  const std::size_t last = std::min(signal.size(), first + samplesIn(length));
  for (std::size_t i = first; i < last; ++i) {
    const double t = double(i - first) / kSampleRate;
    signal[i] += amplitude * std::exp(-t / decay) * filter.step(random.noise());
  }
}

std::vector<std::int16_t> toPcm(const Signal& signal, double peak) {
  double loudest = 0;
  for (double s : signal) loudest = std::max(loudest, std::abs(s));
  const double gain = loudest > 0 ? peak / loudest : 0.0;
  const std::size_t fade = std::min(signal.size(), samplesIn(0.005));
  std::vector<std::int16_t> out(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    double s = signal[i] * gain;
    const std::size_t fromEnd = signal.size() - 1 - i;
    // The fade is 110 samples long: the last sample is multiplied by 0/110, the one before it by
    // 1/110.
    if (fromEnd < fade) s *= double(fromEnd) / double(fade);
    out[i] = std::int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
  }
  return out;
}

}  // namespace golf::samplegen
