/*
 * Draws the current hole as a map in text cells, with the tee at the bottom, the green at the top
 * and the ground beside the fairway on both sides. The shape depends on one number, the green row
 * g from the hole's record: the smaller it is, the longer the fairway. The parts are laid over
 * each other, so their order matters: the side ground replaces the fairway's edge characters and
 * has to come after it.
 */
#include "game/HolePicture.h"

#include <string>
#include <string_view>

#include "core/Core.h"

namespace golf::kavrin {

namespace {

// Codes for charText and repeatChar. They need an unsigned type, since a plain char may be signed
// and could not hold 248.
constexpr std::uint8_t ball = 248;
constexpr std::uint8_t green = 178;
constexpr std::uint8_t roughRight = 177;
constexpr std::uint8_t roughLeft = 176;
constexpr std::uint8_t tree = 5;
constexpr std::uint8_t sand = 219;
constexpr std::uint8_t water = 175;

// Keeps only a reference, so the screen must outlive it. In the second put the count stands before
// the character code; swapped arguments would still compile.
class Picture {
 public:
  explicit Picture(ConsoleScreen& screen) : screen_(screen) {}
  void put(int row, int column, std::string_view text) {
    screen_.moveCursor(row, column);
    screen_.writeText(text);
  }
  void put(int row, int column, int count, std::uint8_t character) {
    put(row, column, repeatChar(count, character));
  }

 private:
  ConsoleScreen& screen_;
};

void drawFrame(Picture& picture) {
  picture.put(1, 41, charText(218) + repeatChar(37, 196) + charText(191));
  for (int row = 2; row <= 22; ++row) {
    picture.put(row, 41, charText(179));
    picture.put(row, 79, charText(179));
  }
  // Each half is 19 columns wide, so the halves fill columns 41 to 59 and 61 to 79 and leave the
  // ball at column 60, in line with the middle of the fairway.
  const std::string half = charText(192) + repeatChar(17, 196) + charText(217);
  picture.put(23, 41, half + charText(ball) + half);
}

// Works upwards from the tee: the funnel in rows 22 to 18 is fixed, the straight edges run from
// row 17 up to g, and the green fills rows g - 2 and g - 3. Hole 1.1 has pictureGreen 6, so g is
// 10, the edges take rows 17 to 10 and the green rows 8 and 7. The table's values give g from 6 to
// 16; below 5 the green would run into the top border.
void drawFairway(Picture& picture, int g) {
  picture.put(22, 59, charText(195) + charText(196) + charText(180));
  picture.put(
      21, 58,
      charText(192) + charText(191) + " " + charText(218) + charText(217));
  picture.put(20, 58, "\\   /");
  picture.put(19, 57, "\\     /");
  picture.put(18, 56, "\\       /");
  for (int row = 17; row >= g; --row) {
    picture.put(row, 55, charText(179));
    picture.put(row, 65, charText(179));
  }
  picture.put(g - 1, 56, "/       \\");
  picture.put(g - 2, 57, " " + repeatChar(5, green) + " ");
  picture.put(g - 3, 58, 5, green);
}

// The letters of the text one per row down a column, the blanks included.
void drawOutOfBounds(Picture& picture, int column) {
  const std::string_view words = "OUT OF BOUNDS";
  for (std::size_t i = 0; i < words.size(); ++i) {
    picture.put(7 + static_cast<int>(i), column, words.substr(i, 1));
  }
}

// The strips start on the fairway's right edge, at column 62 in row 20, 63 in row 19, 64 in row 18
// and 65 above that, and so follow its outline.
void drawRightSide(Picture& picture, Terrain terrain, int g) {
  switch (terrain) {
    case Terrain::DeepRough:
    case Terrain::Trees: {
      const bool rough = terrain == Terrain::DeepRough;
      const std::uint8_t c = rough ? roughRight : tree;
      picture.put(20, 62, 1, c);
      picture.put(19, 63, 3, c);
      picture.put(18, 64, 4, c);
      for (int row = 17; row >= g + 1; --row) {
        picture.put(row, 65, rough ? 5 : 4, c);
      }
      picture.put(g, 65, 4, c);
      picture.put(g - 1, 64, 4, c);
      break;
    }
    case Terrain::SandTrap:
      for (int row = 17; row >= 14; --row) picture.put(row, 65, 4, sand);
      // Only a fairway that reaches row 8 or higher has room for a second trap near the green.
      if (g <= 8) {
        for (int row = 11; row >= 7; --row) picture.put(row, 65, 4, sand);
      }
      break;
    case Terrain::BigLake:
      // The middle rows are 7 wide and the end rows 17 and g only 5, which rounds the lake. With g
      // at 16 this loop draws nothing and the two end rows make up the whole lake.
      for (int row = 16; row >= g + 1; --row) picture.put(row, 64, 7, water);
      picture.put(17, 65, 5, water);
      picture.put(g, 65, 5, water);
      break;
    case Terrain::OutOfBounds:
      drawOutOfBounds(picture, 70);
      break;
    case Terrain::Fairway:  // a fairway beside the fairway: nothing to draw
    case Terrain::AdjacentFairway:
      break;
  }
}

// The mirror of the right side, but a strip here has to end on the edge, so its start column
// depends on its width: 5 cells of rough from column 51 and 4 trees from column 52 both end at
// column 55.
void drawLeftSide(Picture& picture, Terrain terrain, int g) {
  switch (terrain) {
    case Terrain::DeepRough:
      picture.put(20, 58, 1, roughLeft);
      picture.put(19, 55, 3, roughLeft);
      picture.put(18, 53, 4, roughLeft);
      for (int row = 17; row >= g + 1; --row) {
        picture.put(row, 51, 5, roughLeft);
      }
      picture.put(g, 53, 4, roughLeft);
      picture.put(g - 1, 54, 4, roughLeft);
      break;
    case Terrain::Trees:
      picture.put(20, 58, 1, tree);
      picture.put(19, 55, 3, tree);
      picture.put(18, 53, 4, tree);
      for (int row = 17; row >= g + 1; --row) picture.put(row, 52, 4, tree);
      picture.put(g, 52, 4, tree);
      picture.put(g - 1, 53, 4, tree);
      break;
    case Terrain::SandTrap:
      for (int row = 17; row >= 14; --row) picture.put(row, 54, 4, sand);
      if (g <= 8) {
        for (int row = 11; row >= 8; --row) picture.put(row, 54, 4, sand);
        picture.put(7, 53, 4, sand);
      }
      break;
    case Terrain::BigLake:
      for (int row = 16; row >= g + 1; --row) picture.put(row, 50, 7, water);
      picture.put(17, 51, 5, water);
      picture.put(g, 51, 5, water);
      break;
    case Terrain::OutOfBounds:
      drawOutOfBounds(picture, 50);
      break;
    case Terrain::Fairway:
    case Terrain::AdjacentFairway:
      break;
  }
}

}  // namespace

void drawHolePicture(Game& game) {
  const HoleRecord& hole = game.round.currentHole;
  const int g = hole.greenRow();
  game.core.screen.clearScreen();
  // Its letters (out of bounds) are drawing, not words to read out.
  const ConsoleScreen::DrawnAs drawing(game.core.screen,
                                       ConsoleScreen::Cells::Picture);
  Picture picture(game.core.screen);
  drawFrame(picture);
  drawFairway(picture, g);
  drawRightSide(picture, hole.rightTerrain, g);
  drawLeftSide(picture, hole.leftTerrain, g);
}

}  // namespace golf::kavrin
