// Putts on a placed ball: the stroke count, the putt report, the 5th putt
// that always drops, and the sank message with its exit key.
#include <string>

#include "core/MeterNotes.h"
#include "practice/PracticeHarness.h"
#include "support/NamedRows.h"

namespace golf::tolvek::testing {
namespace {

TEST_F(PracticeHarness, APuttIsCountedReportedAndRolled) {
  place("10");
  putt(6);  // 3 feet
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), " putt went  3 feet");
  EXPECT_EQ(trimmedRow(3), " You're On The Green 7 feet From The Pin");
  EXPECT_EQ(trimmedRow(4), " Strokes 1");
  EXPECT_EQ(ballColumn(), 33);
  EXPECT_EQ(practice.state.practiceContext, PracticeContext::PuttReport);
  EXPECT_EQ(fake.samplesPlayed(), joined({fanfare, {"hitputt"}}));
}

TEST_F(PracticeHarness, APuttPlaysTheCuesThenTheMeterOfThePuttingGreen) {
  place("10");
  putt(2);
  EXPECT_FALSE(run());
  const auto& tones = fake.tones();
  ASSERT_GE(tones.size(), 6u);
  for (int cue = 0; cue < 3; ++cue) {
    EXPECT_EQ(tones[cue].frequencyHz, 117) << cue;
  }
  // Note 0 is a rest, then the putt ladder's notes.
  EXPECT_EQ(tones[3].frequencyHz, 0);
  EXPECT_EQ(tones[3].counts, meterStepCounts(puttMeterLadder, 0));
  EXPECT_EQ(tones[4].counts, meterNoteCounts(puttMeterLadder).sound);
}

TEST_F(PracticeHarness, APuttPastTheHoleComesBackFromTheOtherSide) {
  place("3");
  putt(80);  // 40 feet: 37 past
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), " putt went 40 feet");
  EXPECT_EQ(trimmedRow(3), " You're On The Green 37 feet From The Pin");
  EXPECT_EQ(ballColumn(), 77);
  EXPECT_EQ(practice.state.ballSide, -1);
}

TEST_F(PracticeHarness, TheFifthPuttOnEveryBallDrops) {
  // Half-foot putts from 40 feet never reach the hole by themselves.
  for (int ball = 0; ball < 2; ++ball) {
    place("100");
    for (int n = 0; n < 5; ++n) putt(1);
    type("x");  // another ball
  }
  place("100");
  for (int n = 0; n < 4; ++n) putt(1);
  EXPECT_FALSE(run());
  // The third ball after four putts: still out, the count started afresh.
  EXPECT_EQ(trimmedRow(4), " Strokes 4");
  EXPECT_EQ(trimmedRow(3), " You're On The Green 36 feet From The Pin");
  Samples expected = fanfare;
  for (int ball = 0; ball < 2; ++ball) {
    for (int n = 0; n < 5; ++n) expected.push_back("hitputt");
    expected.insert(expected.end(), sunk.begin(), sunk.end());
  }
  for (int n = 0; n < 4; ++n) expected.push_back("hitputt");
  EXPECT_EQ(fake.samplesPlayed(), expected);
}

TEST_F(PracticeHarness, TheFifthPuttDropsWhateverItsLength) {
  place("100");
  for (int n = 0; n < 4; ++n) putt(1);
  putt(1);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(5), " You sank the putt in 5 strokes");
  EXPECT_EQ(text(23, 40, 1), "\x02");
  EXPECT_EQ(ballColumn(), 0);
}

// "foot" only for exactly one foot on the distance line, and below 1.5
// feet in the report; the report's length is rounded half up.
struct FootOrFeet {
  const char* distance;
  int reading;
  const char* report;
  const char* distanceLine;
};
std::string nameOf(const FootOrFeet& c) {
  return std::string("from") + c.distance + "_reading" +
         std::to_string(c.reading);
}
void PrintTo(const FootOrFeet& c, std::ostream* out) { *out << nameOf(c); }

class FootOrFeetTest : public PracticeHarness,
                       public ::testing::WithParamInterface<FootOrFeet> {};

TEST_P(FootOrFeetTest, ChoosesTheWordByTheLength) {
  place(GetParam().distance);
  putt(GetParam().reading);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), GetParam().report);
  EXPECT_EQ(trimmedRow(3), GetParam().distanceLine);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FootOrFeetTest,
    ::testing::Values(FootOrFeet{"5", 2, " putt went  1 foot",
                                 " You're On The Green 4 feet From The Pin"},
                      FootOrFeet{"5", 1, " putt went  1 foot",
                                 " You're On The Green 4 feet From The Pin"},
                      // 1.5 feet left is not in the hole: it settles on 1 foot.
                      FootOrFeet{"3", 3, " putt went  2 feet",
                                 " You're On The Green 1 foot From The Pin"},
                      FootOrFeet{"5", 5, " putt went  3 feet",
                                 " You're On The Green 2 feet From The Pin"}),
    ::golf::testing::ByNameOf());

struct Sinking {
  const char* distance;
  std::vector<int> readings;
  const char* sankLine;
};
std::string nameOf(const Sinking& c) {
  std::string name = std::string("from") + c.distance + "_readings";
  for (const int reading : c.readings) name += "_" + std::to_string(reading);
  return name;
}
void PrintTo(const Sinking& c, std::ostream* out) { *out << nameOf(c); }

class SankMessage : public PracticeHarness,
                    public ::testing::WithParamInterface<Sinking> {};

TEST_P(SankMessage, CountsTheStrokes) {
  place(GetParam().distance);
  for (int reading : GetParam().readings) putt(reading);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(5), GetParam().sankLine);
  EXPECT_EQ(trimmedRow(7), " Press e to exit or any other key to continue");
  // Rows 2 to 10 were erased; the strip and the flag stay.
  EXPECT_EQ(trimmedRow(3), "");
  EXPECT_EQ(trimmedRow(4), "");
  EXPECT_EQ(text(17, 40, 5), "\xdb\xb2\xb2\xb2\xb2");
  EXPECT_EQ(practice.state.practiceContext, PracticeContext::SankMessage);
  EXPECT_FALSE(practice.state.greenShown);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, SankMessage,
    ::testing::Values(Sinking{"2", {4}, " You sank the putt in 1 stroke"},
                      // 10 feet: reading 21 (10.5 feet) drops, 17 leaves 1 foot
                      // short, which a second putt of 1 foot drops.
                      Sinking{"10", {21}, " You sank the putt in 1 stroke"},
                      Sinking{"10", {17, 2}, " You sank the putt in 2 strokes"},
                      Sinking{
                          "10", {2, 2, 16}, " You sank the putt in 3 strokes"}),
    ::golf::testing::ByNameOf());

TEST_F(PracticeHarness, UpperCaseEAtTheSankMessagePlacesANewBall) {
  place("2");
  putt(4);
  type("E");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(3),
            " Enter the number of feet away from the hole that you want to "
            "place the ball");
  EXPECT_EQ(practice.state.practiceContext, PracticeContext::SankMessage);
}

TEST_F(PracticeHarness, LowerCaseELeavesWithTheFanfare) {
  place("2");
  putt(4);
  type("e");
  EXPECT_TRUE(run());
  EXPECT_EQ(fake.samplesPlayed(),
            joined({fanfare, {"hitputt"}, sunk, fanfare}));
  EXPECT_TRUE(screenIsBlank());
}

TEST_F(PracticeHarness, TheNextBallsPlacementRollPausesForTheLastPutt) {
  place("10");
  putt(21);  // strength 2.625: the roll pauses 0.65625 s
  type("x");
  place("5");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(3), " You're On The Green 5 feet From The Pin");
  ASSERT_EQ(fake.commands().back().line, "plany woohoo.wav > nul");
  const double sinceSunk =
      fake.seconds() - fake.commands().back().at.count() / 1e9;
  EXPECT_GE(sinceSunk, 0.65625);
  EXPECT_LT(sinceSunk, 0.75);
}

}  // namespace
}  // namespace golf::tolvek::testing
