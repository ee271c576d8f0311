/*
 * Keeps the holes of three courses in one flat constant table and copies them, one at a time, into
 * the round state that the panel, the picture and the scoring read. chooseCourse stores the course
 * number from the player's key, and readNextHole combines it with the current hole number to fetch
 * the record. A course must therefore be chosen before the first hole is read. readTerrainNames is
 * separate from that path: it fills the names that the hole panel looks up by Terrain, so it has
 * to run before a panel is drawn.
 */
#include "game/Courses.h"

#include <array>

#include "core/Core.h"

namespace golf::kavrin {

namespace {

// The head of the table: the names of the kinds of ground, in the order of
// Terrain.
const TerrainNames tableTerrainNames{{
    "Fairway",
    "Deep Rough",
    "Trees",
    "Adjacent Fairway",
    "Sand Trap",
    "A Big Lake",
    "Out Of Bounds",
}};

using enum Terrain;

// Course 1 holes 1 to 18, then course 2, then course 3: par, length, left
// and right terrain, fairway width, where the picture puts the green, and
// a spare number that nothing uses.
const std::array<HoleRecord, 54> holeTable{{
    {5, 501, DeepRough, Trees, 60, 6, 3},                  // 1.1
    {3, 165, DeepRough, BigLake, 60, 6, 1},                // 1.2
    {5, 475, Trees, Trees, 50, 7, 3},                      // 1.3
    {4, 289, Trees, Trees, 35, 8, 2},                      // 1.4
    {4, 340, OutOfBounds, DeepRough, 80, 6, 2},            // 1.5
    {4, 365, OutOfBounds, BigLake, 80, 4, 2},              // 1.6
    {3, 185, OutOfBounds, DeepRough, 80, 4, 1},            // 1.7
    {4, 330, OutOfBounds, DeepRough, 80, 6, 2},            // 1.8
    {4, 412, OutOfBounds, DeepRough, 80, 2, 2},            // 1.9
    {4, 440, OutOfBounds, Trees, 80, 8, 3},                // 1.10
    {4, 420, OutOfBounds, AdjacentFairway, 80, 9, 3},      // 1.11
    {3, 145, DeepRough, BigLake, 85, 8, 1},                // 1.12
    {5, 535, OutOfBounds, DeepRough, 80, 5, 3},            // 1.13
    {4, 340, Trees, Trees, 45, 5, 2},                      // 1.14
    {4, 380, BigLake, BigLake, 85, 4, 2},                  // 1.15
    {3, 165, Trees, Trees, 34, 6, 1},                      // 1.16
    {4, 410, OutOfBounds, DeepRough, 85, 2, 2},            // 1.17
    {5, 450, Trees, Trees, 45, 8, 3},                      // 1.18
    {4, 412, BigLake, BigLake, 80, 2, 2},                  // 2.1
    {4, 446, Trees, Trees, 25, 8, 2},                      // 2.2
    {5, 630, Trees, Trees, 35, 2, 3},                      // 2.3
    {3, 210, BigLake, BigLake, 75, 2, 1},                  // 2.4
    {4, 315, Trees, Fairway, 40, 7, 2},                    // 2.5
    {4, 454, Trees, BigLake, 85, 7, 3},                    // 2.6
    {3, 154, BigLake, BigLake, 85, 7, 1},                  // 2.7
    {5, 625, Trees, BigLake, 85, 2, 3},                    // 2.8
    {4, 444, Trees, Trees, 25, 8, 3},                      // 2.9
    {3, 215, Fairway, OutOfBounds, 85, 12, 2},             // 2.10
    {5, 556, DeepRough, DeepRough, 30, 4, 3},              // 2.11
    {4, 413, Trees, BigLake, 85, 2, 2},                    // 2.12
    {4, 450, AdjacentFairway, AdjacentFairway, 25, 8, 3},  // 2.13
    {4, 465, Trees, OutOfBounds, 85, 7, 3},                // 2.14
    {5, 630, DeepRough, DeepRough, 15, 2, 3},              // 2.15
    {3, 147, BigLake, BigLake, 85, 8, 1},                  // 2.16
    {4, 432, DeepRough, Trees, 35, 8, 3},                  // 2.17
    {4, 472, OutOfBounds, BigLake, 85, 7, 3},              // 2.18
    {5, 628, Trees, Trees, 10, 2, 3},                      // 3.1
    {3, 235, BigLake, BigLake, 75, 10, 2},                 // 3.2
    {4, 531, Trees, BigLake, 65, 5, 3},                    // 3.3
    {4, 465, DeepRough, OutOfBounds, 65, 7, 3},            // 3.4
    {4, 543, BigLake, DeepRough, 60, 4, 3},                // 3.5
    {3, 312, BigLake, BigLake, 85, 7, 2},                  // 3.6
    {5, 622, DeepRough, Trees, 25, 2, 3},                  // 3.7
    {4, 476, DeepRough, DeepRough, 35, 7, 3},              // 3.8
    {4, 465, Trees, DeepRough, 40, 7, 3},                  // 3.9
    {3, 197, BigLake, Trees, 75, 3, 1},                    // 3.10
    {4, 345, BigLake, DeepRough, 70, 5, 2},                // 3.11
    {5, 623, Trees, DeepRough, 30, 2, 3},                  // 3.12
    {4, 456, DeepRough, Trees, 35, 7, 3},                  // 3.13
    {4, 398, Trees, Trees, 35, 3, 2},                      // 3.14
    {3, 300, BigLake, OutOfBounds, 75, 8, 2},              // 3.15
    {5, 621, DeepRough, Trees, 45, 2, 3},                  // 3.16
    {4, 467, Trees, Trees, 44, 7, 3},                      // 3.17
    {4, 489, DeepRough, DeepRough, 32, 6, 3},              // 3.18
}};

}  // namespace

// The table is flat, 18 records to a course, so both numbers are brought down to zero first:
// course 2, hole 3 gives 18 * 1 + 2 = 20, the record marked 2.3. at() throws std::out_of_range
// outside 0 to 53, but it checks the table as a whole and not the course. Hole 19 of course 1
// would give index 18, which is hole 2.1, so callers must keep the hole within 1 to 18. The
// reference stays valid while the program runs.
const HoleRecord& holeRecord(int course, int hole) {
  return holeTable.at(18 * (course - 1) + (hole - 1));
}

// Until this copy is made, TerrainNames::of returns empty strings. The names are found by the
// enum's value, so a change to the order of Terrain needs the same change in tableTerrainNames.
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
  // The increment inside the loop puts the three choices on rows 12, 13 and 14; a longer menu
  // would simply run on downwards.
  int row = 12;
  for (const char* line : menu) {
    screen.moveCursor(row++, 15);
    screen.streamLine(line);
  }
  // The visible cursor waits just behind the heading.
  screen.moveCursor(10, 56);
  // A named object, so that it lives through every pass of the loop below; an unnamed temporary
  // would be gone before the first wait.
  const WaitingFor answers(game.core.keyboard, digitsBetween('1', '3'));
  for (;;) {
    const KeyPress key = game.waitKey();
    // The check comes before the store, because courseNumber later becomes part of a table index.
    // Esc can also end the wait, with the exit menu's answer as the key, and that answer has to
    // pass the same check.
    if (isChoiceBetween(key, '1', '3')) {
      game.round.courseNumber = key.keyValue;
      return;
    }
    // A refused key changes nothing in the round: the menu stays as drawn and the loop waits
    // again.
    showNotAChoice(game.core);
  }
}

// Does not advance the hole itself: showHoleScore raises holeNumber when a hole ends, and the next
// call here picks up the new value. After hole 18 the number is 19, so the round must be ended
// before this is called again.
void readNextHole(Game& game) {
  RoundState& round = game.round;
  round.currentHole = holeRecord(static_cast<int>(round.courseNumber),
                                 static_cast<int>(round.holeNumber));
  // The ball starts at the tee, so the distance left is the full length of the hole, 501 for hole
  // 1.1. It is kept apart from currentHole so that the record's own length stays as it was.
  round.distanceToHole = round.currentHole.length;
}

}  // namespace golf::kavrin
