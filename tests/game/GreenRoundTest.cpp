// Whole rounds of kavrin from the first key to the play-again question:
// the score card and the course record after the 18th hole, playing again,
// and how long a round takes on the fake platform.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "GreenPlay.h"
#include "core/TextFile.h"
#include "game/CourseRecords.h"

namespace golf::kavrin::testing {
namespace {

class RoundTest : public GreenHarness {
 protected:
  // All 18 holes; the feet each approach leaves cycle through `feet`.
  // Returns the round's strokes and fills the expected tally.
  float playRound(const std::vector<int>& feet, bool pressF2 = false) {
    float total = 0;
    for (int hole = 1; hole <= 18; ++hole) {
      if (pressF2) {
        type(keys::F2);  // the hole panel again, then the club
        type(keys::F2);
      }
      const int strokes = playHole(
          hole, feet[static_cast<std::size_t>(hole - 1) % feet.size()]);
      total += static_cast<float>(strokes);
      const float par = holeRecord(course_, hole).par;
      countVerdict(static_cast<float>(strokes), par);
    }
    return total;
  }
  void countVerdict(float strokes, float par) {
    if (strokes >= par + 3) expected.awfulHoles += 1;
    if (strokes == par + 2) expected.doubleBogeys += 1;
    if (strokes == par + 1) expected.bogeys += 1;
    if (strokes == par) expected.pars += 1;
    if (strokes == par - 1) expected.birdies += 1;
    if (strokes == par - 2 && par != 3) expected.eagles += 1;
    if (strokes == par - 3) expected.doubleEagles += 1;
    if (strokes == 1 && par == 3) expected.holesInOne += 1;
  }
  std::string count(float value) { return numberText(value) + " "; }
  void expectAt(int r, int column, const std::string& expectedText) {
    EXPECT_EQ(text(r, column, static_cast<int>(expectedText.size())),
              expectedText)
        << "row " << r;
  }

  ScoreTally expected;
};

TEST_F(RoundTest, EighteenHolesEndAtThePlayAgainQuestionWithTheRecordTaken) {
  startRound(0, '1', "Zed");
  const float total = playRound({0, 6, 12, 3});
  typeEntry("Zed Winner");
  useDraws();
  EXPECT_FALSE(run());  // the play-again question waits

  const RoundState& round = game.round;
  EXPECT_EQ(round.holeNumber, 19);
  EXPECT_EQ(round.totalPar, 72);
  EXPECT_EQ(round.totalStrokes, total);
  expectAt(1, 26, " Your Score Is As Follows:");
  expectAt(3, 29, count(expected.awfulHoles) + " Awful Shots");
  expectAt(4, 29, count(expected.doubleBogeys) + "Double Bogeys");
  expectAt(5, 29, count(expected.bogeys) + "Bogeys");
  expectAt(6, 29, count(expected.pars) + "Pars");
  expectAt(7, 29, count(expected.birdies) + "Birdies");
  expectAt(8, 29, count(expected.eagles) + "Eagles");
  expectAt(9, 29, count(expected.doubleEagles) + "Double Eagle");
  expectAt(10, 29, count(expected.holesInOne) + "Hole In One");
  EXPECT_EQ(trimmedRow(12).substr(25), " Par For This Course Is 72");
  EXPECT_EQ(trimmedRow(13).substr(29), " Your Score Was" + numberText(total));
  const float over = total - 72;
  EXPECT_EQ(trimmedRow(14).substr(29),
            over == 0  ? std::string(" Which is par")
            : over > 0 ? " Which is" + numberText(over) + " over par"
                       : " Which is" + numberText(-over) + " under par");
  expectAt(16, 10, " The record for this course was");
  EXPECT_EQ(splitLines(fake.files.at(recordFileName))[0], numberText(total));
  EXPECT_EQ(splitLines(fake.files.at(recordFileName))[1], "Zed Winner");
  expectAt(24, 23, " Would You Like To Play Again? <Y/N> ");
}

TEST_F(RoundTest, YesToPlayAgainStartsOverAtTheTitleWithEverythingAtZero) {
  startRound();
  playRound({5});
  typeEntry("Al");
  type("y");
  type(keys::F1);  // an ordinary key now: no score card comes back
  useDraws();
  EXPECT_FALSE(run());  // at the title's instructions question
  const RoundState& round = game.round;
  EXPECT_EQ(round.holeNumber, 0);
  EXPECT_EQ(round.totalStrokes, 0);
  EXPECT_EQ(round.totalPar, 0);
  EXPECT_EQ(round.holeStrokes, 0);
  EXPECT_EQ(round.puttCount, 0);
  EXPECT_EQ(text(1, 26, 26).find("Your Score"), std::string::npos);
  EXPECT_EQ(round.tally.pars + round.tally.bogeys + round.tally.birdies +
                round.tally.doubleBogeys + round.tally.awfulHoles,
            0);
  EXPECT_FALSE(game.core.keyboard.leaveKeyArmed());
  EXPECT_EQ(game.profile.handicap, 0);
  // The record of the first round stays on disk.
  EXPECT_EQ(splitLines(fake.files.at(recordFileName))[1], "Al");
}

TEST_F(RoundTest, NoToPlayAgainEndsTheProgram) {
  startRound();
  playRound({0});
  typeEntry("Al");
  type("n");
  useDraws();
  EXPECT_TRUE(run());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmedRow(r), "") << r;
}

class CourseRoundTest : public RoundTest,
                        public ::testing::WithParamInterface<char> {};

// A benchmark more than a test: how long 18 holes take on the fake
// platform, with F2 at every first club prompt.
TEST_P(CourseRoundTest, IsQuickAndTotalParStaysSeventyTwo) {
  const char course = GetParam();
  startRound(0, course);
  const float total = playRound({4, 0, 9}, true);
  typeEntry("Bench");
  useDraws();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run());
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - start;
  std::printf("course %c: 18 holes in %.1f ms wall, %.0f s virtual\n", course,
              took.count() * 1000, fake.seconds());
  EXPECT_EQ(game.round.totalPar, 72);
  EXPECT_EQ(game.round.holeNumber, 19);
  EXPECT_EQ(game.round.totalStrokes, total);
}

INSTANTIATE_TEST_SUITE_P(EachCourse, CourseRoundTest,
                         ::testing::Values('1', '2', '3'), [](const auto& row) {
                           return "course" + std::string(1, row.param);
                         });

}  // namespace
}  // namespace golf::kavrin::testing
