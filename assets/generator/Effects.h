// The synthesised sound effects, one recipe per sample name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace golf::samplegen {

struct Effect {
  std::string_view name;
  std::string_view sound;  // what it should sound like, for the listing
  std::vector<std::int16_t> (*make)();
};

std::span<const Effect> effects();
const Effect* findEffect(std::string_view name);

}  // namespace golf::samplegen
