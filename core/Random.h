// The program's random numbers: uniform on [0, 1), seeded from the clock.
#pragma once

#include <cstdint>
#include <random>

namespace golf {

class Platform;

class Random {
 public:
  virtual ~Random() = default;
  // Seeds from the seconds since midnight.
  virtual void seedFromClock(const Platform& platform);
  virtual float next();

 private:
  std::mt19937 engine_{0};
};

}  // namespace golf
