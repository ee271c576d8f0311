// The visible meter's logic without a terminal: which note is shown at
// which instant, where the meter goes in a terminal of a given size, and
// the cells it is drawn with.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/terminal/MeterLine.h"
#include "platform/linux/terminal/MeterSchedule.h"

namespace golf {
namespace {

using namespace std::chrono_literals;

// Sets just what a note view needs; `sample` stays as a default MeterView has it.
MeterView note(MeterLadder ladder, int n) {
  MeterView view;
  view.kind = MeterView::Kind::Note;
  view.ladder = ladder;
  view.note = n;
  return view;
}

MeterView sample(const std::string& name) {
  MeterView view;
  view.kind = MeterView::Kind::Sample;
  view.sample = name;
  return view;
}

// A default-constructed view stands for nothing shown: the schedule is expected to give it before
// the first note is heard and after stopped(), and the drawing tests expect it as spaces alone.
const MeterView blank{};

// The parentheses matter: in braces the two arguments would be taken as a list of two characters,
// not a count and a character. A count of 0 gives an empty string, which noteRow needs for the
// empty part of a full bar.
std::u32string repeated(char32_t c, std::size_t n) {
  return std::u32string(n, c);
}

TEST(MeterSchedule, EachNoteIsShownFromTheInstantItIsHeard) {
  MeterSchedule schedule;
  // Played at 0, 40 and 80 ms, heard 25 ms later.
  schedule.note(MeterLadder::Swing, 25, TimePoint{25ms});
  EXPECT_EQ(schedule.at(TimePoint{0ms}), blank);
  EXPECT_EQ(schedule.nextChange(TimePoint{0ms}), TimePoint{25ms});
  EXPECT_EQ(schedule.at(TimePoint{24ms}), blank);
  EXPECT_EQ(schedule.at(TimePoint{25ms}), note(MeterLadder::Swing, 25));
  // nextChange() looks strictly after the instant it is given, so the note due at exactly 25 ms no
  // longer counts, and with nothing else queued there is no instant to wait for.
  EXPECT_EQ(schedule.nextChange(TimePoint{25ms}), std::nullopt);
  schedule.note(MeterLadder::Swing, 26, TimePoint{65ms});
  schedule.note(MeterLadder::Swing, 27, TimePoint{105ms});
  EXPECT_EQ(schedule.at(TimePoint{64ms}), note(MeterLadder::Swing, 25));
  EXPECT_EQ(schedule.nextChange(TimePoint{64ms}), TimePoint{65ms});
  // Asked about 65 ms before at() has looked that late, so a note due exactly then has to be
  // passed over without at() having taken it first.
  EXPECT_EQ(schedule.nextChange(TimePoint{65ms}), TimePoint{105ms});
  EXPECT_EQ(schedule.at(TimePoint{70ms}), note(MeterLadder::Swing, 26));
  // A wait that wakes late shows the last note heard, not one in between.
  EXPECT_EQ(schedule.at(TimePoint{500ms}), note(MeterLadder::Swing, 27));
  EXPECT_EQ(schedule.nextChange(TimePoint{500ms}), std::nullopt);
}

TEST(MeterSchedule, SeveralNotesWaitingAreTakenAtOnceByALateLook) {
  MeterSchedule schedule;
  // Notes 0 to 10 fall due at 100, 110, ... 200 ms. At 155 ms note 5 (150 ms) is the latest one
  // heard and note 6 (160 ms) the next change.
  for (int n = 0; n <= 10; ++n) {
    schedule.note(MeterLadder::Putt, n,
                  TimePoint{std::chrono::milliseconds(100 + 10 * n)});
  }
  EXPECT_EQ(schedule.nextChange(TimePoint{0ms}), TimePoint{100ms});
  EXPECT_EQ(schedule.nextChange(TimePoint{155ms}), TimePoint{160ms});
  EXPECT_EQ(schedule.at(TimePoint{155ms}), note(MeterLadder::Putt, 5));
}

TEST(MeterSchedule, ANoteHeardNoLaterThanAQueuedOneReplacesIt) {
  MeterSchedule schedule;
  schedule.note(MeterLadder::Swing, 40, TimePoint{100ms});
  schedule.note(MeterLadder::Swing, 41, TimePoint{90ms});  // less delay now
  EXPECT_EQ(schedule.nextChange(TimePoint{0ms}), TimePoint{90ms});
  EXPECT_EQ(schedule.at(TimePoint{95ms}), note(MeterLadder::Swing, 41));
  // Past both instants: had note 40 stayed in the queue, its 100 ms would come after note 41's 90
  // ms and the meter would step back to it.
  EXPECT_EQ(schedule.at(TimePoint{200ms}), note(MeterLadder::Swing, 41));
}

TEST(MeterSchedule, TheStoppedMeterShowsNothingAndDropsWhatWasQueued) {
  MeterSchedule schedule;
  schedule.note(MeterLadder::Swing, 60, TimePoint{10ms});
  schedule.note(MeterLadder::Swing, 61, TimePoint{50ms});
  EXPECT_EQ(schedule.at(TimePoint{20ms}), note(MeterLadder::Swing, 60));
  schedule.stopped();
  // The same instant showed note 60 just before, so stopped() clears the note already on show as
  // well as the queue.
  EXPECT_EQ(schedule.at(TimePoint{20ms}), blank);
  EXPECT_EQ(schedule.nextChange(TimePoint{20ms}), std::nullopt);
  // Later than the 50 ms of note 61, which would appear here if it were still queued.
  EXPECT_EQ(schedule.at(TimePoint{60ms}), blank);
}

TEST(MeterSchedule, ASampleIsNamedWhileItPlays) {
  MeterSchedule schedule;
  schedule.sample("splash");
  // A sample is given no instant, unlike a note: it shows from the next look on.
  EXPECT_EQ(schedule.at(TimePoint{0ms}), sample("splash"));
  schedule.sample("pen");
  EXPECT_EQ(schedule.at(TimePoint{1ms}), sample("pen"));
  schedule.sample("");
  EXPECT_EQ(schedule.at(TimePoint{2ms}), blank);
  // A meter's last note comes back when a sample played during it ends.
  schedule.note(MeterLadder::Putt, 3, TimePoint{3ms});
  schedule.sample("hitputt");
  // Note 3 has been due since 3 ms, yet the sample is what shows: it covers the note without
  // discarding it.
  EXPECT_EQ(schedule.at(TimePoint{4ms}), sample("hitputt"));
  schedule.sample("");
  EXPECT_EQ(schedule.at(TimePoint{5ms}), note(MeterLadder::Putt, 3));
}

struct PlaceCase {
  const char* name;
  // Rows come first, as in meterPlace()'s arguments, while the name Exact80x25 puts the columns
  // first.
  int rows, columns;
  MeterPlace place;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlaceCase. Failures then print the case's name instead of the struct's bytes.
void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

class MeterPlaces : public ::testing::TestWithParam<PlaceCase> {};

// The game needs 25 rows and 80 columns, or there is no meter. One spare row is enough for Below,
// which wins even where columns are spare too (30 by 120); Right needs exactly 25 rows and at
// least 90 columns. At 89 the nine spare columns equal the width of a meterColumn() row and are
// still too few.
TEST_P(MeterPlaces, ARowBelowFirstThenTenColumnsRight) {
  EXPECT_EQ(meterPlace(GetParam().rows, GetParam().columns), GetParam().place);
}

// The last argument makes each case's name part of its test's name, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MeterPlaces,
    ::testing::Values(PlaceCase{"Exact80x25", 25, 80, MeterPlace::None},
                      PlaceCase{"OneRowMore", 26, 80, MeterPlace::Below},
                      PlaceCase{"ManyRows", 50, 80, MeterPlace::Below},
                      PlaceCase{"RowAndColumns", 30, 120, MeterPlace::Below},
                      PlaceCase{"NineColumnsMore", 25, 89, MeterPlace::None},
                      PlaceCase{"TenColumnsMore", 25, 90, MeterPlace::Right},
                      PlaceCase{"Wide", 25, 200, MeterPlace::Right},
                      PlaceCase{"TooNarrowForTheGame", 30, 79,
                                MeterPlace::None},
                      PlaceCase{"TooLowForTheGame", 24, 120, MeterPlace::None}),
    [](const auto& row) { return std::string(row.param.name); });

struct RowCase {
  const char* name;
  MeterView view;
  std::u32string row;
};
void PrintTo(const RowCase& row, std::ostream* out) { *out << row.name; }

class MeterRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(MeterRows, EightyCellsBelowTheGame) {
  const std::u32string row = meterRow(GetParam().view);
  // A char32_t string holds one element per block character, so size() counts cells; in UTF-8 each
  // block would count as three.
  EXPECT_EQ(row.size(), 80u);
  EXPECT_EQ(row, GetParam().row);
}

// A note's row: label, number, and a bar of 71 cells.
std::u32string noteRow(const std::u32string& head, std::size_t full) {
  // `head` must be 9 characters for the row to come to 80, and `full` at most 71, since the
  // unsigned subtraction would wrap round beyond that.
  return head + repeated(U'█', full) + repeated(U'░', 71 - full);
}

// The filled cells follow 1 + (note - lowest) x 70 / range, rounded down: swing 50 gives 1 + 25 x
// 70 / 50 = 36, and putt 9 gives 1 + 630 / 80 = 8. The lowest note thus still fills one cell.
// Swing 90 would come to 92 and is held at 71, though its number is shown as it is.
INSTANTIATE_TEST_SUITE_P(
    Views, MeterRows,
    ::testing::Values(RowCase{"Blank", blank, repeated(U' ', 80)},
                      RowCase{"SwingLowest", note(MeterLadder::Swing, 25),
                              noteRow(U"swing 25 ", 1)},
                      RowCase{"SwingMiddle", note(MeterLadder::Swing, 50),
                              noteRow(U"swing 50 ", 36)},
                      RowCase{"SwingHighest", note(MeterLadder::Swing, 75),
                              noteRow(U"swing 75 ", 71)},
                      RowCase{"PuttLowest", note(MeterLadder::Putt, 0),
                              noteRow(U"putt   0 ", 1)},
                      RowCase{"PuttNine", note(MeterLadder::Putt, 9),
                              noteRow(U"putt   9 ", 8)},
                      RowCase{"PuttHighest", note(MeterLadder::Putt, 80),
                              noteRow(U"putt  80 ", 71)},
                      RowCase{"OutsideTheLadderIsAtItsEnd",
                              note(MeterLadder::Swing, 90),
                              noteRow(U"swing 90 ", 71)},
                      RowCase{"Sample", sample("splash"),
                              U"sound: splash" + repeated(U' ', 67)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MeterColumn, ANoteIsItsLabelItsNumberAndABarFromTheBottom) {
  const std::vector<std::u32string> rows =
      meterColumn(note(MeterLadder::Swing, 50));
  // An ASSERT, not an EXPECT, because the checks below index up to rows[24] and must not run on a
  // shorter vector.
  ASSERT_EQ(rows.size(), 25u);
  for (const std::u32string& row : rows) EXPECT_EQ(row.size(), 9u);
  EXPECT_EQ(rows[0], U"swing    ");
  EXPECT_EQ(rows[1], U"   50    ");
  EXPECT_EQ(rows[2], repeated(U' ', 9));
  // 22 rows of bar (game rows 4 to 25), 1 + 25 x 21 / 50 = 11 filled.
  for (int r = 4; r <= 14; ++r) {
    // `r` counts game rows from 1, hence the r - 1; streaming it names the row that failed.
    EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], U"   ░░░   ") << r;
  }
  for (int r = 15; r <= 25; ++r) {
    EXPECT_EQ(rows[static_cast<std::size_t>(r - 1)], U"   ███   ") << r;
  }
}

TEST(MeterColumn, TheHighestPuttFillsTheBarAndASampleIsNamed) {
  std::vector<std::u32string> rows = meterColumn(note(MeterLadder::Putt, 80));
  EXPECT_EQ(rows[0], U"putt     ");
  EXPECT_EQ(rows[1], U"   80    ");
  // The bar's top row, game row 4. As the bar fills from the bottom, a filled top means all 22
  // rows are: 1 + 80 x 21 / 80 = 22.
  EXPECT_EQ(rows[3], U"   ███   ");
  rows = meterColumn(sample("sinkputt"));
  EXPECT_EQ(rows[0], U"sound    ");
  EXPECT_EQ(rows[1], U"sinkputt ");
  // From the third row down a sample leaves the column empty, with no bar under its name.
  for (std::size_t r = 2; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r], repeated(U' ', 9)) << r;
  }
  for (const std::u32string& row : meterColumn(blank)) {
    EXPECT_EQ(row, repeated(U' ', 9));
  }
}

}  // namespace
}  // namespace golf
