/*
 * Holds the built-in courses and moves them into the running round. A digit typed at the menu sets
 * the round's course number, and readNextHole combines it with the hole number, which must already
 * be set, to look up the current hole and its starting distance. The terrain names go to the game
 * separately; the terrain codes in the hole records index them, so both tables must keep the same
 * numbering.
 */
#include "game/Courses.h"

#include <array>

#include "core/Core.h"

namespace golf::kavrin {

namespace {

// The head of the table: the names of the terrain codes 1 to 7.
const TerrainNames tableTerrainNames{
    "",          "Fairway",    "Deep Rough",    "Trees", "Adjacent Fairway",
    "Sand Trap", "A Big Lake", "Out Of Bounds",
};

// Course 1 holes 1 to 18, then course 2, then course 3: par, length, left
// and right terrain, fairway width, where the picture puts the green, and
// a spare number that nothing uses.
const std::array<HoleRecord, 54> holeTable{{
    {5, 501, 2, 3, 60, 6, 3},   // 1.1
    {3, 165, 2, 6, 60, 6, 1},   // 1.2
    {5, 475, 3, 3, 50, 7, 3},   // 1.3
    {4, 289, 3, 3, 35, 8, 2},   // 1.4
    {4, 340, 7, 2, 80, 6, 2},   // 1.5
    {4, 365, 7, 6, 80, 4, 2},   // 1.6
    {3, 185, 7, 2, 80, 4, 1},   // 1.7
    {4, 330, 7, 2, 80, 6, 2},   // 1.8
    {4, 412, 7, 2, 80, 2, 2},   // 1.9
    {4, 440, 7, 3, 80, 8, 3},   // 1.10
    {4, 420, 7, 4, 80, 9, 3},   // 1.11
    {3, 145, 2, 6, 85, 8, 1},   // 1.12
    {5, 535, 7, 2, 80, 5, 3},   // 1.13
    {4, 340, 3, 3, 45, 5, 2},   // 1.14
    {4, 380, 6, 6, 85, 4, 2},   // 1.15
    {3, 165, 3, 3, 34, 6, 1},   // 1.16
    {4, 410, 7, 2, 85, 2, 2},   // 1.17
    {5, 450, 3, 3, 45, 8, 3},   // 1.18
    {4, 412, 6, 6, 80, 2, 2},   // 2.1
    {4, 446, 3, 3, 25, 8, 2},   // 2.2
    {5, 630, 3, 3, 35, 2, 3},   // 2.3
    {3, 210, 6, 6, 75, 2, 1},   // 2.4
    {4, 315, 3, 1, 40, 7, 2},   // 2.5
    {4, 454, 3, 6, 85, 7, 3},   // 2.6
    {3, 154, 6, 6, 85, 7, 1},   // 2.7
    {5, 625, 3, 6, 85, 2, 3},   // 2.8
    {4, 444, 3, 3, 25, 8, 3},   // 2.9
    {3, 215, 1, 7, 85, 12, 2},  // 2.10
    {5, 556, 2, 2, 30, 4, 3},   // 2.11
    {4, 413, 3, 6, 85, 2, 2},   // 2.12
    {4, 450, 4, 4, 25, 8, 3},   // 2.13
    {4, 465, 3, 7, 85, 7, 3},   // 2.14
    {5, 630, 2, 2, 15, 2, 3},   // 2.15
    {3, 147, 6, 6, 85, 8, 1},   // 2.16
    {4, 432, 2, 3, 35, 8, 3},   // 2.17
    {4, 472, 7, 6, 85, 7, 3},   // 2.18
    {5, 628, 3, 3, 10, 2, 3},   // 3.1
    {3, 235, 6, 6, 75, 10, 2},  // 3.2
    {4, 531, 3, 6, 65, 5, 3},   // 3.3
    {4, 465, 2, 7, 65, 7, 3},   // 3.4
    {4, 543, 6, 2, 60, 4, 3},   // 3.5
    {3, 312, 6, 6, 85, 7, 2},   // 3.6
    {5, 622, 2, 3, 25, 2, 3},   // 3.7
    {4, 476, 2, 2, 35, 7, 3},   // 3.8
    {4, 465, 3, 2, 40, 7, 3},   // 3.9
    {3, 197, 6, 3, 75, 3, 1},   // 3.10
    {4, 345, 6, 2, 70, 5, 2},   // 3.11
    {5, 623, 3, 2, 30, 2, 3},   // 3.12
    {4, 456, 2, 3, 35, 7, 3},   // 3.13
    {4, 398, 3, 3, 35, 3, 2},   // 3.14
    {3, 300, 6, 7, 75, 8, 2},   // 3.15
    {5, 621, 2, 3, 45, 2, 3},   // 3.16
    {4, 467, 3, 3, 44, 7, 3},   // 3.17
    {4, 489, 2, 2, 32, 6, 3},   // 3.18
}};

}  // namespace

const HoleRecord& holeRecord(int course, int hole) {
  // Both numbers count from 1: course 2, hole 3 gives 18 * 1 + 2 = 20, the entry marked 2.3. The
  // bounds check of at() covers the table as a whole, so a hole past 18 on course 1 or 2 would
  // land in the next course instead of throwing; keep hole within 1..18.
  return holeTable.at(18 * (course - 1) + (hole - 1));
}

void readTerrainNames(Game& game) { game.terrainNames = tableTerrainNames; }

void chooseCourse(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  screen.clearScreen();
  screen.moveCursor(10, 25);
  screen.streamLine(" Please Pick A Course To Play ");
  static constexpr const char* menu[] = {
      " 1 Amateur Green Grass Country Club     <Rating 65> ",
      " 2 Down Hill Country Club               <Rating 69> ",
      " 3 Swamp Grass USA                      <Rating 72> ",
  };
  int row = 12;
  for (const char* line : menu) {
    screen.moveCursor(row++, 15);
    screen.streamLine(line);
  }
  // The visible cursor waits just behind the heading.
  screen.moveCursor(10, 56);
  // Lives until the return, so it spans every pass of the loop, including those after a wrong key.
  const WaitingFor answers(game.core.keyboard, digitsBetween('1', '3'));
  for (;;) {
    const KeyPress key = game.waitKey();
    if (isChoiceBetween(key, '1', '3')) {
      // Stays within 1 to 3, which holeRecord and the course records rely on when they subtract 1
      // to form an index.
      game.round.courseNumber = key.keyValue;
      return;
    }
    showNotAChoice(game.core);
  }
}

void readNextHole(Game& game) {
  RoundState& round = game.round;
  // The hole number is not advanced here, so a second call without a new number looks up the same
  // hole again.
  round.currentHole = holeRecord(static_cast<int>(round.courseNumber),
                                 static_cast<int>(round.holeNumber));
  // The whole length is still to be played: 501 on hole 1.1.
  round.distanceToHole = round.currentHole.length;
}

}  // namespace golf::kavrin
