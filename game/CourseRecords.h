// kavrin.sav: the best round on each course.
#pragma once

#include <array>
#include <string>

#include "game/Game.h"

namespace golf::kavrin {

struct CourseRecord {
  std::string scoreText = "Way over par";
  std::string holderName = "We forget who";
  std::string dateText = "Whatever day it was";
};
using CourseRecords = std::array<CourseRecord, 3>;

CourseRecords loadCourseRecords(Game& game);
void saveCourseRecords(Game& game, const CourseRecords& records);
// The record lines, the new holder when the round is a record, and the
// play-again question: RestartGame on y, the farewell on n.
[[noreturn]] void checkCourseRecord(Game& game);

}  // namespace golf::kavrin
