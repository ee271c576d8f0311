// Random draws given by a test, in order; after the last one it repeats it.
// It stands in for the program's generator, so it lives with the tests and
// not in the platform layer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/Random.h"

namespace golf {

class ScriptedRandom : public Random {
 public:
  explicit ScriptedRandom(std::vector<float> draws)
      : draws_(std::move(draws)) {}
  void seedFromClock(const Platform&) override { ++seeds; }
  float next() override {
    ++drawn;
    if (draws_.empty()) return 0.0f;
    const float draw = draws_[std::min(at_, draws_.size() - 1)];
    if (at_ < draws_.size()) ++at_;
    return draw;
  }
  void push(float draw) { draws_.push_back(draw); }
  int seeds = 0;
  int drawn = 0;

 private:
  std::vector<float> draws_;
  std::size_t at_ = 0;
};

}  // namespace golf
