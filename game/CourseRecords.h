// kavrin.sav: the best round on each course.
#pragma once

#include <array>
#include <string>

#include "core/DataFiles.h"
#include "game/Game.h"

namespace golf::kavrin {

inline constexpr const char* recordFileName = courseRecordFileName;
inline constexpr const char* recordBackupName = "kavrin.sav.bak";

struct CourseRecord {
  std::string scoreText = "Way over par";
  std::string holderName = "We forget who";
  std::string dateText = "Whatever day it was";
};
using CourseRecords = std::array<CourseRecord, 3>;

// The three records from the file. A missing file is created with the
// defaults; a short one keeps every course whose three lines are there,
// takes the defaults for the rest, and is kept as a new backup
// (kavrin.sav.bak, then kavrin.sav.bak.1, ...) before the mended file is
// written. A file that is there but cannot be read stops the program
// (FatalError) and stays as it is.
CourseRecords loadCourseRecords(Game& game);
void saveCourseRecords(Game& game, const CourseRecords& records);
// The record's stroke count: the number its score text starts with, 0 for
// no record yet.
float recordStrokes(const CourseRecord& record);
// The record lines, the new holder when the round is a record, and the
// play-again question: RestartGame on y, the farewell on n.
[[noreturn]] void checkCourseRecord(Game& game);
// The F1 recall at the play-again question: the record lines (read afresh)
// and the question again, no entry; the interrupted wait then goes on.
void recallCourseRecord(Game& game);

}  // namespace golf::kavrin
