// The three built-in courses of 18 holes and the kinds of ground beside
// their fairways.
#pragma once

#include <array>
#include <string>

namespace golf::kavrin {

// Terrain codes: the ground beside a fairway, and the lie of the ball.
namespace Terrain {
inline constexpr int Fairway = 1;
inline constexpr int DeepRough = 2;
inline constexpr int Trees = 3;
inline constexpr int AdjacentFairway = 4;
inline constexpr int SandTrap = 5;
inline constexpr int BigLake = 6;
inline constexpr int OutOfBounds = 7;
}  // namespace Terrain

struct HoleRecord {
  float par = 0;
  float length = 0;
  int leftTerrain = 0;
  int rightTerrain = 0;
  float fairwayWidth = 0;
  int pictureGreen = 0;  // raised by 4 when taken: the picture's greenRow
  int spare = 0;
  int greenRow() const { return pictureGreen + 4; }
};

// Names indexed by terrain code 1..7 (index 0 unused).
using TerrainNames = std::array<std::string, 8>;

}  // namespace golf::kavrin
