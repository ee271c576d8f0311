// The course table, the terrain names and the course choice.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// Hole 1..18 of course 1..3.
const HoleRecord& holeRecord(int course, int hole);
void readTerrainNames(Game& game);
void chooseCourse(Game& game);
void readNextHole(Game& game);

}  // namespace golf::kavrin
