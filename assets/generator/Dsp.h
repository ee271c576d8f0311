// The few building blocks the sound effects are made of: a seeded noise
// source, resonant filters, damped partials and the final conversion to
// 16-bit samples. Everything is computed in double precision from a fixed
// seed, so the same recipe always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace golf::samplegen {

constexpr unsigned kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<double>;

// Samples in `seconds` of sound.
std::size_t samplesIn(double seconds);

// A small, fixed random generator (SplitMix64); its sequence is the same on
// every machine and with every standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double between(double low, double high);
  double noise() { return between(-1.0, 1.0); }

 private:
  std::uint64_t state_;
};

// A second-order filter; the coefficients may be changed between samples
// for sweeps.
class Biquad {
 public:
  void lowPass(double frequency, double q);
  void highPass(double frequency, double q);
  void bandPass(double frequency, double q);  // unity gain at the centre
  double step(double in);

 private:
  void set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds a sine partial that starts at `start` seconds with amplitude
// `amplitude` and dies away with time constant `decay` seconds.
void addPartial(Signal& signal, double start, double frequency,
                double amplitude, double decay);

// Adds filtered noise of `length` seconds whose amplitude falls with time
// constant `decay` from `start` on.
void addNoiseBurst(Signal& signal, Random& random, double start, double length,
                   double amplitude, double decay, Biquad filter);

// Scales the loudest sample to `peak` (0..1), fades the last few
// milliseconds out and rounds to 16 bits.
std::vector<std::int16_t> toPcm(const Signal& signal, double peak);

}  // namespace golf::samplegen
