/*
 * Builds each sound effect from filtered noise and sine partials, and finds the recipes by name. A
 * recipe allocates a silent buffer of fixed length, mixes its layers into it and hands it to
 * toPcm, so the amplitudes inside a recipe matter only relative to each other. The recipes with
 * noise draw from one local generator with a fixed seed; adding, removing or moving a draw changes
 * all that follows in that recipe. The table near the end ties names to recipes, and callers reach
 * them through effects() and findEffect().
 */
#include "assets/generator/Effects.h"

#include <algorithm>
#include <cmath>

#include "assets/generator/Dsp.h"

namespace golf::samplegen {
namespace {

// The default q, about 1/sqrt(2), gives the flattest passband without a resonant peak. Each helper
// returns a filter with an empty history, ready to be handed to a burst.
Biquad lowPass(double frequency, double q = 0.707) {
  Biquad f;
  f.lowPass(frequency, q);
  return f;
}

Biquad highPass(double frequency, double q = 0.707) {
  Biquad f;
  f.highPass(frequency, q);
  return f;
}

Biquad bandPass(double frequency, double q) {
  Biquad f;
  f.bandPass(frequency, q);
  return f;
}

// A smooth bump from 0 up to 1 at `peakAt` (0..1 of the way) and back to 0.
double bump(double x, double peakAt) {
  if (x <= 0 || x >= 1) return 0;
  // Stretches the two sides separately so that y is 0.5 at the peak. With peakAt 0.2, both x = 0.1
  // (y = 0.25) and x = 0.6 (y = 0.75) give a bump of 0.5.
  const double y =
      x < peakAt ? x / peakAt * 0.5 : 0.5 + (x - peakAt) / (1 - peakAt) * 0.5;
  return std::pow(std::sin(kPi * y), 2);
}

// The driver's face meeting the ball: a crack and a short metallic ring.
std::vector<std::int16_t> golf() {
  Random random(0x601F);
  Signal s(samplesIn(0.35));
  addNoiseBurst(s, random, 0, 0.02, 1.0, 0.0015, highPass(2000));
  addPartial(s, 0, 1250, 0.60, 0.025);
  addPartial(s, 0, 2430, 0.45, 0.020);
  addPartial(s, 0, 3710, 0.30, 0.012);
  addPartial(s, 0, 5200, 0.20, 0.008);
  // Quiet but the slowest to decay: after 0.1 s it is still at about 0.034, while the 1250 Hz
  // partial has fallen from 0.60 to 0.011, so this one is the ring that remains.
  addPartial(s, 0, 4100, 0.12, 0.080);
  addPartial(s, 0, 180, 0.40, 0.030);
  return toPcm(s, 0.9);
}

// A sharp, dry click.
std::vector<std::int16_t> hit() {
  Random random(0x417);
  Signal s(samplesIn(0.12));
  addNoiseBurst(s, random, 0, 0.01, 1.0, 0.0008, highPass(3000));
  addPartial(s, 0, 3800, 0.5, 0.006);
  addPartial(s, 0, 6200, 0.3, 0.004);
  return toPcm(s, 0.85);
}

// The putter's soft tap on the ball.
std::vector<std::int16_t> hitputt() {
  Random random(0x9077);
  Signal s(samplesIn(0.3));
  addNoiseBurst(s, random, 0, 0.015, 0.4, 0.003, lowPass(2000));
  addPartial(s, 0, 760, 0.7, 0.030);
  addPartial(s, 0, 1520, 0.35, 0.018);
  addPartial(s, 0, 2900, 0.15, 0.010);
  // A 1.5 ms rise softens the strike.
  const std::size_t rise = samplesIn(0.0015);
  // Ramps the whole mix over 33 samples. The partials already have their own rise, but the noise
  // burst starts at full level.
  for (std::size_t i = 0; i < rise; ++i) s[i] *= double(i) / double(rise);
  return toPcm(s, 0.7);
}

// One knock of the ball on wood: hollow, low partials.
void knock(Signal& s, Random& random, double at, double amplitude,
           double pitch) {
  // The pitch moves only the partials; the noise of the contact keeps its colour on each knock.
  addNoiseBurst(s, random, at, 0.01, 0.5 * amplitude, 0.002, lowPass(3000));
  addPartial(s, at, 220 * pitch, 0.9 * amplitude, 0.050);
  addPartial(s, at, 470 * pitch, 0.6 * amplitude, 0.035);
  addPartial(s, at, 830 * pitch, 0.35 * amplitude, 0.020);
  addPartial(s, at, 1400 * pitch, 0.2 * amplitude, 0.012);
}

// The ball knocking on a trunk, a branch, and dropping through leaves.
std::vector<std::int16_t> woods() {
  Random random(0x3009D5);
  Signal s(samplesIn(1.0));
  knock(s, random, 0.0, 1.0, 1.0);
  knock(s, random, 0.22, 0.5, 1.18);
  knock(s, random, 0.55, 0.25, 0.7);
  Biquad leaves = bandPass(3500, 0.7);
  const std::size_t from = samplesIn(0.02);
  // The loop below has no check against the buffer's size, so this end must stay within the 1.0 s
  // allocated above.
  const std::size_t to = samplesIn(0.85);
  double flutter = 0;
  for (std::size_t i = from; i < to; ++i) {
    // A new random level about every 9 ms makes the rustle uneven. Until the first multiple of 200
    // the level is 0, while the bump is still close to 0 as well.
    if (i % 200 == 0) flutter = random.between(0.2, 1.0);
    const double x = double(i - from) / double(to - from);
    s[i] += 0.12 * flutter * bump(x, 0.2) * leaves.step(random.noise());
  }
  return toPcm(s, 0.9);
}

// The ball dropping into water: a plop, spray, and bubbles rising.
std::vector<std::int16_t> splash() {
  Random random(0x5B1A54);
  Signal s(samplesIn(1.1));
  addNoiseBurst(s, random, 0, 0.15, 0.8, 0.03, lowPass(1500));
  addPartial(s, 0, 90, 0.5, 0.05);
  Biquad spray;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kSampleRate;
    // The centre glides from 2500 Hz to 1200 Hz over 0.8 s and then stays. One filter is retuned
    // throughout, because a fresh one for each sample would lose its history.
    spray.bandPass(2500 - 1300 * std::min(1.0, t / 0.8), 0.8);
    const double envelope = std::min(1.0, t / 0.01) * std::exp(-t / 0.25);
    s[i] += 0.7 * envelope * spray.step(random.noise());
  }
  for (int b = 0; b < 25; ++b) {
    const double start = random.between(0.05, 0.9);
    const double length = random.between(0.02, 0.06);
    const double f0 = random.between(400, 1400);
    const double amplitude = random.between(0.1, 0.3) * std::exp(-start / 0.5);
    const std::size_t first = samplesIn(start);
    const std::size_t last = std::min(s.size(), first + samplesIn(length));
    double phase = 0;
    for (std::size_t i = first; i < last; ++i) {
      const double x = double(i - first) / double(last - first);
      // Summing the phase lets the pitch climb smoothly from f0 to three times f0, for example
      // from 400 to 1200 Hz. Putting the changing frequency straight into sin(2 * pi * f * t)
      // would bend the pitch further than meant.
      phase += 2 * kPi * f0 * (1 + 2 * x) / kSampleRate;
      s[i] += amplitude * std::sin(kPi * x) * std::sin(phase);
    }
  }
  return toPcm(s, 0.9);
}

// A small crowd applauding: each of them claps at their own pace and pitch.
std::vector<std::int16_t> clap() {
  Random random(0xC1A9);
  const double length = 2.5;
  Signal s(samplesIn(length));
  for (int person = 0; person < 22; ++person) {
    const double centre = random.between(900, 2200);
    const double loudness = random.between(0.4, 1.0);
    const double pace = random.between(3.8, 5.2);  // claps per second
    double t = random.between(0.0, 0.25);
    // Stopping 50 ms before the end leaves room for a whole 30 ms clap.
    while (t < length - 0.05) {
      // Hands join in quickly and tire towards the end.
      const double swell = std::min(1.0, t / 0.15) *
                           (t < 1.5 ? 1.0 : std::max(0.0, (length - t) / 1.0));
      // At t = 2.0 the swell is 0.5. The decay is drawn before the call, so it precedes the
      // burst's own noise in the sequence.
      addNoiseBurst(s, random, t, 0.03, loudness * swell,
                    random.between(0.004, 0.008), bandPass(centre, 1.5));
      t += random.between(0.8, 1.2) / pace;
    }
  }
  return toPcm(s, 0.85);
}

// The ball rattling into the cup: a clunk, quicker and quicker bounces.
std::vector<std::int16_t> sinkputt() {
  Random random(0x51AC);
  Signal s(samplesIn(0.9));
  double at = 0;
  double gap = 0.11;
  double amplitude = 1.0;
  for (int bounce = 0; bounce < 7; ++bounce) {
    addNoiseBurst(s, random, at, 0.008, 0.4 * amplitude, 0.0015,
                  highPass(1500));
    addPartial(s, at, 620, 0.5 * amplitude, 0.040);
    addPartial(s, at, 1850, 0.6 * amplitude, 0.030);
    addPartial(s, at, 2750, 0.4 * amplitude, 0.020);
    addPartial(s, at, 4300, 0.2 * amplitude, 0.012);
    // The bounces fall at 0, 0.11, 0.18, 0.23, 0.26, 0.28 and 0.29 s, and the last has about 5% of
    // the first one's amplitude. After the loop `at` is near 0.30 s, where the ticks begin.
    at += gap;
    gap *= 0.65;
    amplitude *= 0.6;
  }
  for (int tick = 0; tick < 12; ++tick) {
    addPartial(s, at + tick * random.between(0.008, 0.014), 2750,
               0.05 * random.uniform(), 0.006);
  }
  return toPcm(s, 0.85);
}

// A window pane breaking: a crash and shards tinkling down.
std::vector<std::int16_t> glass() {
  Random random(0x61A55);
  Signal s(samplesIn(1.3));
  addNoiseBurst(s, random, 0, 0.25, 0.9, 0.04, highPass(1500));
  addNoiseBurst(s, random, 0.3, 0.12, 0.3, 0.02, highPass(2500));
  for (int shard = 0; shard < 60; ++shard) {
    const double u = random.uniform();
    // Squaring crowds the shards towards the crash: u = 0.5 gives 0.28 s, so about half of them
    // sound in the first quarter of the 1.1 s range.
    const double at = 0.005 + 1.1 * u * u;
    const double base = random.between(2500, 7500);
    const double amplitude = random.between(0.15, 0.5) * std::exp(-at / 0.5);
    const double decay = random.between(0.015, 0.06);
    addPartial(s, at, base, amplitude, decay);
    // The caps keep the overtones below 11025 Hz, half the sample rate, above which they would
    // fold back as lower tones. A base of 7500 Hz would otherwise give 11475 Hz here.
    addPartial(s, at, std::min(base * 1.53, 10500.0), amplitude * 0.6,
               decay * 0.7);
    addPartial(s, at, std::min(base * 2.37, 10800.0), amplitude * 0.3,
               decay * 0.5);
  }
  return toPcm(s, 0.9);
}

// A club swished through empty air.
std::vector<std::int16_t> swing() {
  Random random(0x5019);
  Signal s(samplesIn(0.55));
  Biquad air;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double x = double(i) / double(s.size());
    // Dividing by 1.2 puts the highest pitch at x = 0.6, where the loudness bump below also peaks.
    // The centre rises from 500 to 3000 Hz and is back at about 1125 Hz at the end.
    const double sweep = std::pow(std::sin(kPi * std::min(1.0, x / 1.2)), 2);
    air.bandPass(500 + 2500 * sweep, 2.0);
    s[i] = std::pow(bump(x, 0.6), 1.5) * air.step(random.noise());
  }
  return toPcm(s, 0.8);
}

// A long drive soaring off: a whistling rush that falls away.
std::vector<std::int16_t> fh() {
  Random random(0xF4);
  Signal s(samplesIn(1.0));
  Biquad rush;
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double x = double(i) / double(s.size());
    rush.bandPass(3500 - 2600 * x, 3.0);
    const double envelope = std::min(1.0, t / 0.03) * std::exp(-t / 0.35);
    // The whistle slides from 2600 down to 1500 Hz; its phase is summed so that the slide has no
    // jumps.
    phase += 2 * kPi * (2600 - 1100 * x) / kSampleRate;
    s[i] = envelope * (rush.step(random.noise()) + 0.08 * std::sin(phase));
  }
  return toPcm(s, 0.8);
}

// A wedge digging into sand and the spray of grains.
std::vector<std::int16_t> sand() {
  Random random(0x5A4D);
  Signal s(samplesIn(0.8));
  addPartial(s, 0, 110, 0.5, 0.06);
  addNoiseBurst(s, random, 0, 0.3, 0.6, 0.05, lowPass(800));
  Biquad grains = bandPass(3500, 0.6);
  Biquad hiss = lowPass(5000);
  for (std::size_t i = samplesIn(0.01); i < s.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double density = std::exp(-(t - 0.01) / 0.18);
    // Grains become rarer rather than softer: about one sample in four at the start, one in eleven
    // 0.18 s later. The filter is also stepped with 0 between grains, so that each one rings out.
    const double grain =
        random.uniform() < 0.25 * density ? random.noise() : 0.0;
    s[i] +=
        1.6 * grains.step(grain) + 0.25 * density * hiss.step(random.noise());
  }
  return toPcm(s, 0.85);
}

// A falling two-note buzzer: a penalty stroke.
std::vector<std::int16_t> pen() {
  Signal s(samplesIn(0.85));
  struct Note {
    double start, end, frequency;
  };
  const Note notes[] = {{0.0, 0.32, 233.0}, {0.40, 0.85, 175.0}};
  for (const Note& note : notes) {
    const std::size_t first = samplesIn(note.start);
    const std::size_t last = std::min(s.size(), samplesIn(note.end));
    for (std::size_t i = first; i < last; ++i) {
      const double t = double(i - first) / kSampleRate;
      const double left = double(last - i) / kSampleRate;
      // The smallest of the three wins: an 8 ms rise, a level stretch and a 30 ms release.
      const double envelope = std::min({1.0, t / 0.008, left / 0.03});
      double v = 0;
      // A band-limited square wave beating against one slightly sharp.
      for (int h = 1; h * note.frequency * 1.02 < 4000; h += 2) {
        // Odd harmonics weighted 1/h build the square wave, up to h = 15 for 233 Hz and h = 21 for
        // 175 Hz. The copy 3 Hz higher makes the fundamental beat three times a second.
        v += (std::sin(2 * kPi * h * note.frequency * t) +
              std::sin(2 * kPi * h * (note.frequency + 3) * t)) /
             h;
      }
      s[i] = envelope * v;
    }
  }
  return toPcm(s, 0.75);
}

// The names are what findEffect matches, and the order here is the order effects() gives.
constexpr Effect kEffects[] = {
    {"clap", "a small crowd applauding", clap},
    {"fh", "a long drive whistling away", fh},
    {"glass", "a window pane breaking", glass},
    {"golf", "a club striking the ball", golf},
    {"hit", "a sharp click", hit},
    {"hitputt", "a soft putter tap", hitputt},
    {"pen", "a falling two-note buzzer", pen},
    {"sand", "a wedge into sand and the spray", sand},
    {"sinkputt", "the ball rattling into the cup", sinkputt},
    {"splash", "the ball dropping into water", splash},
    {"swing", "a club swished through the air", swing},
    {"woods", "the ball knocking through a tree", woods},
};

}  // namespace

std::span<const Effect> effects() { return kEffects; }

// Matches the whole name exactly, case included. The result points into the static table, so it
// stays valid and must not be freed; an unknown name gives nullptr.
const Effect* findEffect(std::string_view name) {
  for (const Effect& effect : kEffects) {
    if (effect.name == name) return &effect;
  }
  return nullptr;
}

}  // namespace golf::samplegen
