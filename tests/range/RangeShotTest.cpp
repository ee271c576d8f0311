// The range's shot loop: clubs as typed, the nine woods, the distance for
// handicap 0 and the restarts of the loop.
#include <string>
#include <vector>

#include "core/MeterNotes.h"
#include "range/RangeHarness.h"
#include "support/NamedRows.h"
#include "support/Schedule.h"

namespace golf::murzel::testing {
namespace {

struct ClubFlight {
  std::string first, second;
  int note;
  float draw;
  const char* echo;  // row 14 from column 10
  const char* shotLine;
};
std::string nameOf(const ClubFlight& f) {
  return f.first + f.second + "_note" + std::to_string(f.note) + "_draw" +
         ::golf::testing::numberName(f.draw);
}
void PrintTo(const ClubFlight& f, std::ostream* out) { *out << nameOf(f); }

class RangeFlight : public RangeHarness,
                    public ::testing::WithParamInterface<ClubFlight> {};

TEST_P(RangeFlight, FliesTheClubsDistanceForHandicapZero) {
  const ClubFlight& flight = GetParam();
  setDraws({0.0f, flight.draw});
  club(flight.first, flight.second);
  swingAt(flight.note);

  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), flight.shotLine);
  EXPECT_EQ(trimmedRow(5), " Press e to exit or any other key to continue");
  EXPECT_EQ(text(14, 10, 14).substr(0, std::string(flight.echo).size()),
            flight.echo);
  EXPECT_EQ(range.state.rangeContext, RangeContext::ShotReported);
}

INSTANTIATE_TEST_SUITE_P(
    Clubs, RangeFlight,
    ::testing::Values(
        // The 9 wood counts as the 4 wood: 250 to 269 at full power.
        ClubFlight{"9", "w", 75, 0.0f, "9 WOOD", " Your shot went 250 yards"},
        ClubFlight{"9", "w", 75, 0.99999f, "9 WOOD",
                   " Your shot went 269 yards"},
        ClubFlight{"9", "W", 75, 0.5f, "9 WOOD", " Your shot went 260 yards"},
        // The largest draw below 1: worked out unrounded, still 269.
        ClubFlight{"9", "w", 75, 0x1.fffffep-1f, "9 WOOD",
                   " Your shot went 269 yards"},
        // The 8 wood counts as the 3 wood.
        ClubFlight{"8", "w", 75, 0.0f, "8 WOOD", " Your shot went 263 yards"},
        // The 5 to 7 woods keep their numbers.
        ClubFlight{"7", "w", 75, 0.0f, "7 WOOD", " Your shot went 208 yards"},
        ClubFlight{"7", "w", 75, 0.99999f, "7 WOOD",
                   " Your shot went 228 yards"},
        ClubFlight{"5", "w", 75, 0.0f, "5 WOOD", " Your shot went 236 yards"},
        ClubFlight{"1", "w", 75, 0.0f, "1 WOOD", " Your shot went 291 yards"},
        // Irons and the wedge lowered by 5 as in the game.
        ClubFlight{"9", "I", 75, 0.0f, "9 IRON", " Your shot went 119 yards"},
        ClubFlight{"P", "W", 75, 0.0f, "PITCHING WEDGE",
                   " Your shot went 98 yards"},
        ClubFlight{"p", "w", 75, 0.99999f, "PITCHING WEDGE",
                   " Your shot went 118 yards"},
        // Power, with the stored single-precision swing power.
        ClubFlight{"9", "w", 50, 0.0f, "9 WOOD", " Your shot went 125 yards"},
        ClubFlight{"9", "w", 72, 0.0f, "9 WOOD", " Your shot went 234 yards"},
        ClubFlight{"9", "w", 26, 0.0f, "9 WOOD", " Your shot went 4 yards"}),
    ::golf::testing::ByNameOf());

TEST_F(RangeHarness, TheScheduleOfTwoShots) {
  setDraws({0.0f, 0.0f});
  club("1", "w");
  swingAt(75);
  type(" ");
  club("7", "w");
  swingAt(50);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 104 yards");
  const auto [cue, step, stop] = golf::testing::SwingMeterTimes{};
  // Tones: the first meter's cues are 0 to 2 and its notes 3 to 53 (25 to
  // 75); the second's cues 54 to 56 and its notes 57 to 82 (25 to 50).
  golf::testing::expectSchedule(
      golf::testing::heardOn(fake),
      {
          {"greeting to the first cue, 0.4 s", "splash", 0, "tone", 0, 0.4},
          {"first cue to the second", "tone", 0, "tone", 1, cue + 0.4},
          {"second cue to the third", "tone", 1, "tone", 2, cue + 0.4},
          {"third cue to the first meter note", "tone", 2, "tone", 3,
           cue + 0.4},
          {"one meter step", "tone", 3, "tone", 4, step},
          {"stop note to the strike", "tone", 53, "golf", 1, stop},
          {"strike to the next cue: no flight, 0.4 s", "golf", 1, "tone", 54,
           0.4},
          {"second meter's first note", "tone", 56, "tone", 57, cue + 0.4},
          {"second stop to its strike", "tone", 82, "golf", 2, stop},
      });
}

TEST_F(RangeHarness, EchoesTheFirstKeyAsTyped) {
  type("P");
  EXPECT_FALSE(run());
  // Over the prompt's "e": the game would show a lower-case p.
  EXPECT_EQ(text(14, 4, 18), " ChoosP Your Club.");
}

TEST_F(RangeHarness, DrawsTheBagWithoutNameOrLeaveLine) {
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(1), std::string(22, ' ') + " murzel");
  EXPECT_EQ(fake.rowText(20).substr(0, 28), " This Is Your Bag Of Clubs: ");
  EXPECT_EQ(trimmedRow(21), "    Woods 1 thru 4 300 to 250 Yards");
  EXPECT_EQ(trimmedRow(22), "    Irons 1 thru 9 250 to   0 Yards");
  EXPECT_EQ(trimmedRow(23), "    Pitching Wedge 100 to   0 Yards");
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(trimmedRow(14), "    Choose Your Club.");
  EXPECT_EQ(trimmedRow(15), "    1-9 For Irons, 1-4 For Woods,");
  EXPECT_EQ(trimmedRow(16), "    Or PW For Pitching Wedge.");
}

TEST_F(RangeHarness, PlaysTheStrikeAndTheGreatSwingSample) {
  club("9", "w");
  swingAt(73);
  type("x");
  club("9", "w");
  swingAt(72);
  EXPECT_FALSE(run());
  Samples expected = greeting;
  for (const char* s : {"golf", "fh", "golf"}) expected.push_back(s);
  EXPECT_EQ(fake.samplesPlayed(), expected);
}

TEST_F(RangeHarness, ASecondKeyWithoutMeaningRestartsTheWholeLoop) {
  club("7", "x");
  EXPECT_FALSE(run());
  // The loop started over: rows 2 to 24 cleared, the prompt drawn anew.
  EXPECT_EQ(trimmedRow(14), "    Choose Your Club.");
  EXPECT_EQ(trimmedRow(16), "    Or PW For Pitching Wedge.");
  EXPECT_EQ(random->seeds, 3);  // greeting, first and second pass
}

TEST_F(RangeHarness, AFirstKeyWithoutMeaningIsWaitedPast) {
  setDraws({0.0f, 0.0f});
  type("x");
  type("0");
  type(keys::F3);
  club("7", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 208 yards");
  EXPECT_EQ(random->seeds, 2);
}

TEST_F(RangeHarness, AStopOnNote25RestartsTheLoopWithNothingPlayed) {
  setDraws({0.0f, 0.0f});
  club("1", "w");
  swingAt(25);
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.samplesPlayed(), greeting);
  // The screen was cleared: the echo and the wood hint are gone.
  EXPECT_EQ(trimmedRow(14), "    Choose Your Club.");
  EXPECT_EQ(trimmedRow(16), "    Or PW For Pitching Wedge.");
  EXPECT_EQ(random->drawn, 1);  // only the greeting's
}

TEST_F(RangeHarness, AfterAVoidSwingTheNextSwingCounts) {
  setDraws({0.0f, 0.0f});
  club("1", "w");
  swingAt(25);
  club("9", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 250 yards");
  Samples expected = greeting;
  expected.push_back("golf");
  expected.push_back("fh");
  EXPECT_EQ(fake.samplesPlayed(), expected);
}

TEST_F(RangeHarness, EInEitherCaseLeavesAfterTheGreetingSounds) {
  club("9", "w");
  swingAt(75);
  type("E");
  EXPECT_TRUE(run());
  Samples expected = greeting;
  expected.push_back("golf");
  expected.push_back("fh");
  expected.insert(expected.end(), greeting.begin(), greeting.end());
  EXPECT_EQ(fake.samplesPlayed(), expected);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(trimmedRow(row), "") << row;
}

TEST_F(RangeHarness, AnyOtherKeyAtTheShotLinePlaysAnotherShot) {
  club("9", "w");
  swingAt(75);
  type("x");
  club("7", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 208 yards");
  EXPECT_EQ(random->seeds, 3);  // the greeting's and one per shot
}

}  // namespace
}  // namespace golf::murzel::testing

namespace golf::murzel::testing {
namespace {

class RangeLateOutput : public RangeHarness {};

TEST_F(RangeLateOutput, TheSwingTakesTheNoteHeardNotTheNoteSounding) {
  // The key comes while the speaker plays note 60; four and a quarter
  // steps late at the ears, that is four notes after the one the player
  // heard.
  const TimePoint step =
      countsToTime(meterStepCounts(swingMeterLadder, swingMeterLadder.lowest));
  fake.outputLatency = 4 * step + step / 4;
  setDraws({0.0f, 0.0f});
  club("1", "w");
  swingAt(60);
  EXPECT_FALSE(run());
  EXPECT_EQ(range.state.meterStop, 56.0f);
  // The meter itself ran to the note at which it read the key.
  int notesShown = 0;
  int lastNote = 0;
  for (const auto& event : fake.meterEvents()) {
    if (event.kind == VisibleMeterEvent::Kind::Stopped) continue;
    ++notesShown;
    lastNote = event.note;
  }
  EXPECT_EQ(notesShown, 60 - swingMeterLadder.lowest + 1);
  EXPECT_EQ(lastNote, 60);
  ASSERT_FALSE(fake.meterEvents().empty());
  EXPECT_EQ(fake.meterEvents().back().kind, VisibleMeterEvent::Kind::Stopped);
}

}  // namespace
}  // namespace golf::murzel::testing
