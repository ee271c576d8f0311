// The end of a hole and of a round: the verdict of each score against par,
// the score card and its comparison line.
#include <gtest/gtest.h>

#include <algorithm>

#include "GreenPlay.h"
#include "game/CourseRecords.h"
#include "game/HoleScore.h"
#include "game/HotKeys.h"
#include "game/RoundSummary.h"
#include "support/NamedRows.h"

namespace golf::kavrin::testing {
namespace {

// One score against par with all it should cause. The member pointer names the one tally field
// that must go up by one, and null means that no field may change.
struct VerdictCase {
  float par;
  float strokes;
  std::vector<std::string> samples;
  const char* verdict;  // row 10 from column 15, trailing blanks cut
  float ScoreTally::*count;
};
std::string nameOf(const VerdictCase& c) {
  return "par" + std::to_string(static_cast<int>(c.par)) + "_strokes" +
         std::to_string(static_cast<int>(c.strokes));
}
// Prints the row's name in failure messages, where GoogleTest would otherwise show the bytes of
// the struct.
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << nameOf(c); }

class VerdictTest : public GameHarness,
                    public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(VerdictTest, NamesTheHoleCountsItAndPlaysItsSamples) {
  const VerdictCase& c = GetParam();
  // Filling the ten rows with "x" makes both effects visible: cells that judgeHole blanks lose the
  // mark, and cells it must leave alone keep it.
  for (int r = 1; r <= 10; ++r) {
    for (int column = 1; column <= 80; ++column) {
      fake.putCell(r, column, Cell{'x', 0x07});
    }
  }
  game.round.currentHole.par = c.par;
  game.round.holeStrokes = c.strokes;
  judgeHole(game);

  EXPECT_EQ(fake.samplesPlayed(), c.samples);
  const std::string verdict = c.verdict;
  // The verdict begins exactly at column 15, so the 14 cells before it are untouched.
  EXPECT_EQ(text(10, 1, 14), std::string(14, 'x'));
  EXPECT_EQ(text(10, 15, static_cast<int>(verdict.size())), verdict);
  // On the nine rows above, columns 20 to 74 are blanked: 19 marks stay on the left and 6 on the
  // right, which with the 55 blanks makes 80. Row 10 is left out because it carries the verdict.
  for (int r = 1; r <= 9; ++r) {
    EXPECT_EQ(text(r, 1, 19), std::string(19, 'x')) << r;
    EXPECT_EQ(text(r, 20, 55), std::string(55, ' ')) << r;
    EXPECT_EQ(text(r, 75, 6), std::string(6, 'x')) << r;
  }
  // All eight fields are compared with a tally that is zero but for one, so a score counted twice
  // or under a second heading fails too.
  ScoreTally expected;
  if (c.count != nullptr) expected.*c.count = 1;
  const ScoreTally& tally = game.round.tally;
  for (float ScoreTally::*field :
       {&ScoreTally::awfulHoles, &ScoreTally::doubleBogeys, &ScoreTally::bogeys,
        &ScoreTally::pars, &ScoreTally::birdies, &ScoreTally::eagles,
        &ScoreTally::doubleEagles, &ScoreTally::holesInOne}) {
    EXPECT_EQ(tally.*field, expected.*field);
  }
  // Under par: the applause 1.2 s after the verdict's samples.
  if (c.strokes < c.par) {
    const auto& commands = fake.commands();
    // Guards the index below: with fewer than two commands, size() - 2 would wrap round to a huge
    // number.
    ASSERT_GE(commands.size(), 2u);
    // The applause is the last command, and the gap is taken from the sample before it. Par 5 in
    // one stroke has no verdict sample, so there it is measured from "sinkputt".
    const auto gap = commands.back().at - commands[commands.size() - 2].at;
    EXPECT_GE(gap.count(), 1'200'000'000);
  }
}

using T = ScoreTally;
// Three or more over par share one verdict, as 7 on a par 4 and 11 on a par 3 show. One stroke on
// a par 3 is two under but counts as a hole in one and not as an eagle, while one stroke on a par
// 4 is a double eagle. Four under par gets no text and no count, yet still the applause.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, VerdictTest,
    ::testing::Values(
        VerdictCase{4,
                    6,
                    {"sinkputt", "doh", "doh"},
                    "  A Double Bogey. Let The Next Foursome Play Through ",
                    &T::doubleBogeys},
        VerdictCase{4,
                    5,
                    {"sinkputt", "doh"},
                    "      A Bogey. Maybe The Next Hole Will Be Better.",
                    &T::bogeys},
        VerdictCase{4,
                    4,
                    {"sinkputt", "nice"},
                    "            A Par. Keep Up The Good Work.",
                    &T::pars},
        VerdictCase{4,
                    7,
                    {"sinkputt", "fun"},
                    "       Maybe You Had Better Get Your Money Back.",
                    &T::awfulHoles},
        VerdictCase{3,
                    11,
                    {"sinkputt", "fun"},
                    "       Maybe You Had Better Get Your Money Back.",
                    &T::awfulHoles},
        VerdictCase{4,
                    3,
                    {"sinkputt", "woohoo", "clap"},
                    "                A Birdie.",
                    &T::birdies},
        VerdictCase{5,
                    3,
                    {"sinkputt", "wow", "clap"},
                    "      An Eagle. You Should Be On The Tour.",
                    &T::eagles},
        VerdictCase{3,
                    1,
                    {"sinkputt", "ohmygod", "clap"},
                    "A Hole In One !!!!",
                    &T::holesInOne},
        VerdictCase{4,
                    1,
                    {"sinkputt", "wow", "woohoo", "clap"},
                    " A Double Eagle !!! Your Name Must Be BRAX",
                    &T::doubleEagles},
        VerdictCase{5,
                    2,
                    {"sinkputt", "wow", "woohoo", "clap"},
                    " A Double Eagle !!! Your Name Must Be BRAX",
                    &T::doubleEagles},
        VerdictCase{5, 1, {"sinkputt", "clap"}, "", nullptr}),
    ::golf::testing::ByNameOf());

// One round total against a par of 72. The flag stands for both the sample and the pause that
// comes with it.
struct SummaryCase {
  float strokes;
  const char* score;       // row 13 from column 30
  const char* comparison;  // row 14 from column 30
  bool applause;
};
std::string nameOf(const SummaryCase& c) {
  return "strokes" + std::to_string(static_cast<int>(c.strokes));
}
void PrintTo(const SummaryCase& c, std::ostream* out) { *out << nameOf(c); }

class SummaryTest : public GameHarness,
                    public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, ShowsTheCountsAndHowTheRoundStandsToPar) {
  const SummaryCase& c = GetParam();
  // The stored 50 is lower than every total in the rows, so the record stands and no name is asked
  // for. The single key queued below therefore reaches the play-again question.
  fake.files[recordFileName] =
      " 50\r\nAce\r\n01-02-2020\r\nWay over par\r\nWe forget who\r\n"
      "Whatever day it was\r\nWay over par\r\nWe forget who\r\n"
      "Whatever day it was\r\n";
  RoundState& round = game.round;
  round.courseNumber = 1;
  round.holeNumber = 19;
  round.totalPar = 72;
  round.totalStrokes = c.strokes;
  // Filled in the order of the members. The first six counts all differ, so two lines of the card
  // that were swapped would show. They add up to 21 and need not fit 18 holes or the total, since
  // the card only prints them.
  round.tally = {1, 2, 3, 4, 5, 6, 0, 0};
  type("x");  // not an answer: the question waits on
  EXPECT_THROW(showRoundSummary(game), ScriptExhausted);
  const auto at = [&](int r, int column, int length) {
    return text(r, column, length);
  };
  EXPECT_EQ(at(1, 26, 26), " Your Score Is As Follows:");
  EXPECT_EQ(at(3, 29, 15), " 1  Awful Shots");
  EXPECT_EQ(at(4, 29, 16), " 2 Double Bogeys");
  EXPECT_EQ(at(5, 29, 9), " 3 Bogeys");
  EXPECT_EQ(at(6, 29, 7), " 4 Pars");
  EXPECT_EQ(at(7, 29, 10), " 5 Birdies");
  EXPECT_EQ(at(8, 29, 9), " 6 Eagles");
  EXPECT_EQ(at(9, 29, 15), " 0 Double Eagle");
  EXPECT_EQ(at(10, 29, 14), " 0 Hole In One");
  EXPECT_EQ(at(12, 26, 27), " Par For This Course Is 72 ");
  const std::string score = c.score;
  EXPECT_EQ(at(13, 30, static_cast<int>(score.size())), score);
  const std::string comparison = c.comparison;
  // One cell more than the text is compared, so anything left over straight after it fails.
  EXPECT_EQ(at(14, 30, static_cast<int>(comparison.size()) + 1),
            comparison + " ");

  const auto played = fake.samplesPlayed();
  EXPECT_EQ(std::count(played.begin(), played.end(), "clap"),
            c.applause ? 1 : 0);
  // Works both ways: the fake clock must reach 8.4 seconds when there is applause and must stay
  // below that when there is none.
  EXPECT_EQ(fake.seconds() >= 8.4, c.applause);
  EXPECT_EQ(text(24, 23, 37), " Would You Like To Play Again? <Y/N> ");
}

// The difference is printed without a sign: 75 - 72 is 3 over, 72 - 71 is 1 under, 100 - 72 is 28
// over. Level par gets words only and, like a score over par, no applause.
INSTANTIATE_TEST_SUITE_P(
    Comparison, SummaryTest,
    ::testing::Values(
        SummaryCase{72, " Your Score Was 72 ", " Which is par", false},
        SummaryCase{75, " Your Score Was 75 ", " Which is 3 over par", false},
        SummaryCase{71, " Your Score Was 71 ", " Which is 1 under par", true},
        SummaryCase{100, " Your Score Was 100 ", " Which is 28 over par",
                    false}),
    ::golf::testing::ByNameOf());

// F1 at the play-again question: the whole card again, its pause and
// applause included, the record read afresh, and the question waits on.
class SummaryRecallTest : public GameHarness {};

TEST_F(SummaryRecallTest, FOneAtThePlayAgainQuestionShowsItAllAgain) {
  // Without the hot keys F1 would be one more key that the question ignores.
  installHotKeys(game);
  fake.files[recordFileName] =
      " 50\r\nAce\r\n01-02-2020\r\nWay over par\r\nWe forget who\r\n"
      "Whatever day it was\r\nWay over par\r\nWe forget who\r\n"
      "Whatever day it was\r\n";
  RoundState& round = game.round;
  round.courseNumber = 1;
  round.holeNumber = 19;
  round.totalPar = 72;
  // One under par, so each showing of the card brings the applause and its pause, and the record
  // of 50 still stands.
  round.totalStrokes = 71;
  // These rows are wiped as F1 comes in, so the texts checked on them afterwards must come from
  // the second showing.
  fake.wipeOnKey(keys::F1, {1, 13, 14, 16, 24});
  type(keys::F1);
  EXPECT_THROW(showRoundSummary(game), ScriptExhausted);
  EXPECT_EQ(fake.samplesPlayed(), (std::vector<std::string>{"clap", "clap"}));
  // Two full showings: 2 * 8.4 is 16.8 seconds on the fake clock. A recall that skipped the pause
  // would fall short.
  EXPECT_GE(fake.seconds(), 2 * 8.4);
  EXPECT_EQ(text(14, 30, 21), " Which is 1 under par");
  EXPECT_EQ(text(16, 10, 45), " The record for this course is  50 strokes or");
  EXPECT_EQ(text(24, 23, 37), " Would You Like To Play Again? <Y/N> ");
  EXPECT_EQ(text(1, 26, 26), " Your Score Is As Follows:");
}

}  // namespace
}  // namespace golf::kavrin::testing
