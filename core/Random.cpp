#include "core/Random.h"

#include <cstring>

#include "platform/Platform.h"

namespace golf {

void Random::seedFromClock(const Platform& platform) {
  const double seconds = platform.secondsSinceMidnight();
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof seconds);
  std::memcpy(&bits, &seconds, sizeof bits);
  std::seed_seq seed{static_cast<std::uint32_t>(bits),
                     static_cast<std::uint32_t>(bits >> 32)};
  engine_.seed(seed);
}

float Random::next() {
  // 24 random bits: every value a float can hold exactly, below 1.
  const std::uint32_t bits = engine_() >> 8;
  return static_cast<float>(bits) * 0x1p-24f;
}

}  // namespace golf
