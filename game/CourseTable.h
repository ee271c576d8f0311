// The three built-in courses of 18 holes and the kinds of ground beside
// their fairways.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace golf::kavrin {

// The ground beside a fairway, and the lie of the ball.
enum class Terrain {
  Fairway,
  DeepRough,
  Trees,
  AdjacentFairway,
  SandTrap,
  BigLake,
  OutOfBounds,
};
inline constexpr std::size_t terrainKinds = 7;

struct HoleRecord {
  float par = 0;
  float length = 0;
  Terrain leftTerrain = Terrain::Fairway;
  Terrain rightTerrain = Terrain::Fairway;
  float fairwayWidth = 0;
  int pictureGreen = 0;  // raised by 4 when taken: the picture's greenRow
  int spare = 0;
  int greenRow() const { return pictureGreen + 4; }
};

// The names of the kinds of ground, as the panel and the reports write
// them.
struct TerrainNames {
  std::array<std::string, terrainKinds> names;
  const std::string& of(Terrain terrain) const {
    return names[static_cast<std::size_t>(terrain)];
  }
};

}  // namespace golf::kavrin
