#include "game/Courses.h"

namespace golf::kavrin {

const HoleRecord& holeRecord(int, int) {
  static HoleRecord r;
  return r;
}
void readTerrainNames(Game&) {}
void chooseCourse(Game&) {}
void readNextHole(Game&) {}

}  // namespace golf::kavrin
