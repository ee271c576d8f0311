#include "game/CourseRecords.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/EntryLine.h"
#include "core/TextFile.h"
#include "game/LeaveGame.h"

namespace golf::kavrin {

namespace {

std::string todayText(const Platform& platform) {
  const CalendarDate date = platform.today();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day,
                date.year);
  return text;
}

// A line of the file cannot hold a line end: a name typed with one would
// shift every line after it.
std::string withoutLineEnds(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// Whether a round of `total` strokes takes the record: any record but none
// at all holds against a higher round, even one whose text reads below zero
// (shown as " was", yet not to be beaten).
bool takesRecord(const CourseRecord& record, float total) {
  const float best = recordStrokes(record);
  return !(best != 0 && best < total);
}

// Row 16 and row 18: the record of the course and whether it stands.
// Returns whether this round takes the record.
bool writeRecordLines(Game& game, const CourseRecords& records) {
  ConsoleScreen& screen = game.core.screen;
  const CourseRecord& record =
      records[static_cast<std::size_t>(game.round.courseNumber) - 1];
  const float best = recordStrokes(record);
  const float total = game.round.totalStrokes;
  const bool stands = best > 0 && best < total;

  screen.streamText(stands ? " is" : " was");
  screen.streamText(" ");
  screen.streamText(record.scoreText);
  if (best != 0) {
    screen.streamLine(" strokes or");
    screen.moveCursor(18, 10);
    if (best == 72) {
      screen.streamLine(" par");
    } else {
      screen.writeNumber(std::fabs(72 - best), OutputPath::Stream);
      screen.streamLine(best < 72 ? " under par" : " over par");
    }
  }
  screen.moveCursor(18, 35);
  screen.streamText(" By");
  screen.streamText(" ");
  screen.streamText(record.holderName);
  screen.streamText(" on");
  screen.streamText(" ");
  screen.streamLine(record.dateText);
  return takesRecord(record, total);
}

// The new record goes into the file as it is now, not as it was read
// before the holder's name was typed: another program may have ended a
// round meanwhile. Only this course's record changes, and only if this
// round still beats what is there.
void storeNewRecord(Game& game, const CourseRecord& record) {
  const auto course = static_cast<std::size_t>(game.round.courseNumber) - 1;
  game.core.platform.withFileLocked(recordFileName, [&] {
    CourseRecords current = loadCourseRecords(game);
    if (!takesRecord(current[course], game.round.totalStrokes)) return;
    current[course] = record;
    saveCourseRecords(game, current);
  });
}

// Returns whether this round takes the record as the file now stands.
bool readRecordsAndWriteLines(Game& game) {
  game.core.screen.moveCursor(16, 10);
  game.core.screen.streamText(" The record for this course");
  return writeRecordLines(game, loadCourseRecords(game));
}

void writePlayAgainQuestion(Game& game) {
  game.core.screen.moveCursor(24, 23);
  game.core.screen.streamText(" Would You Like To Play Again? <Y/N> ");
}

}  // namespace

float recordStrokes(const CourseRecord& record) {
  return numericValue(record.scoreText);
}

CourseRecords loadCourseRecords(Game& game) {
  Platform& platform = game.core.platform;
  const std::optional<std::string> content = platform.readFile(recordFileName);
  CourseRecords records;
  if (!content) {
    saveCourseRecords(game, records);
    return records;
  }
  const std::vector<std::string> lines = splitLines(*content);
  // Every course whose three lines are there keeps them.
  for (std::size_t course = 0; course < records.size(); ++course) {
    const std::size_t first = course * 3;
    if (first + 3 > lines.size()) break;
    records[course] = {lines[first], lines[first + 1], lines[first + 2]};
  }
  if (lines.size() < records.size() * 3) {
    // A short file: what it held is kept beside it, unchanged, before the
    // mended one replaces it; an earlier backup is never replaced. An empty
    // file holds nothing to keep.
    if (!content->empty()) platform.keepBackup(recordFileName, *content);
    saveCourseRecords(game, records);
  }
  return records;
}

void saveCourseRecords(Game& game, const CourseRecords& records) {
  std::vector<std::string> lines;
  for (const CourseRecord& record : records) {
    lines.push_back(record.scoreText);
    lines.push_back(record.holderName);
    lines.push_back(record.dateText);
  }
  game.core.platform.writeFile(recordFileName, joinLines(lines));
}

void checkCourseRecord(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;

  const bool newRecord = readRecordsAndWriteLines(game);
  if (newRecord && !round.recallActive) {
    for (int pause = 0; pause < 3; ++pause) pauseFor(game.core, 1.2f);
    game.core.samples.playSample("clap");
    screen.moveCursor(20, 9);
    screen.streamLine(
        " Please enter your name as the new record holder for this course");
    screen.moveCursor(22, 10);
    const std::string holder = withoutLineEnds(readConsoleLine(game.core));
    storeNewRecord(game, {numberText(round.totalStrokes), holder,
                          todayText(game.core.platform)});
  }

  writePlayAgainQuestion(game);
  const WaitingFor answers(game.core.keyboard, oneOfKeys({"y", "n"}));
  for (;;) {
    const KeyPress key = game.waitKey();
    if (key.keyLower == "y") throw RestartGame{};
    if (key.keyLower == "n") farewell(game);
  }
}

void recallCourseRecord(Game& game) {
  readRecordsAndWriteLines(game);
  writePlayAgainQuestion(game);
}

}  // namespace golf::kavrin
