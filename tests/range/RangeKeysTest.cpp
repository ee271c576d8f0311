// The range's key wait: the recall key by the step on the screen, and a
// "no" at its exit question (the question itself and its yes are in
// tests/programs, with the practice's).
#include <string>
#include <vector>

#include "range/RangeHarness.h"

namespace golf::murzel::testing {
namespace {

TEST_F(RangeHarness, RecallKeysAtTheShotLineShowTheSameDistanceAgain) {
  setDraws({0.0f, 0.5f, 0.99f});
  club("9", "w");
  swingAt(75);
  // F2 and the characters ";" and "<" share F1's code.
  for (const std::string& key :
       {keys::F1, keys::F2, std::string(";"), std::string("<")}) {
    type(key);
  }
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 260 yards");
  EXPECT_EQ(trimmedRow(5), " Press e to exit or any other key to continue");
  EXPECT_EQ(random->drawn, 2);  // no new distance was drawn
  EXPECT_EQ(fake.samplesPlayed(), joined({greeting, {"golf", "fh"}}));
}

TEST_F(RangeHarness, TheShotLineStillTakesEAfterARecall) {
  club("9", "w");
  swingAt(75);
  type(keys::F1);
  type("e");
  EXPECT_TRUE(run());
  EXPECT_EQ(fake.samplesPlayed(), joined({greeting, {"golf", "fh"}, greeting}));
}

TEST_F(RangeHarness, RecallDuringTheClubChoiceRedrawsBagAndPrompt) {
  type("9");
  fake.wipeOnKey(keys::F1, {14, 15, 16, 20, 21, 22, 23});
  type(keys::F1);
  EXPECT_FALSE(run());
  EXPECT_EQ(text(14, 4, 32), " Choose Your Club.              ");
  EXPECT_EQ(text(15, 5, 29), "1-9 For Irons, 1-4 For Woods,");
  // Row 16 is blanked over 40 columns before its line.
  EXPECT_EQ(text(16, 1, 40), "    Or PW For Pitching Wedge.           ");
  EXPECT_EQ(text(20, 1, 28), " This Is Your Bag Of Clubs: ");
  EXPECT_EQ(text(21, 1, 35), "    Woods 1 thru 4 300 to 250 Yards");
  EXPECT_EQ(text(23, 1, 35), "    Pitching Wedge 100 to   0 Yards");
}

TEST_F(RangeHarness, RecallDuringTheClubChoiceForgetsTheFirstKey) {
  type("9");
  type(keys::F2);
  type("w");  // now a first key without meaning, not the 9 wood
  club("7", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 208 yards");
}

TEST_F(RangeHarness, EscThenNoRestartsTheClubDialogueFromItsPrompt) {
  type("9");
  type(keys::Esc);
  fake.wipeOnKey("n", {14, 15});
  type("n");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(text(14, 4, 32), " Choose Your Club.              ");
  EXPECT_EQ(text(15, 5, 29), "1-9 For Irons, 1-4 For Woods,");
  EXPECT_EQ(range.state.rangeContext, RangeContext::ChoosingClub);
}

TEST_F(RangeHarness, EscThenNoForgetsTheFirstKey) {
  type("9");
  type(keys::Esc);
  type("n");
  type("w");  // a first key again: ignored
  club("7", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotLine(), " Your shot went 208 yards");
  EXPECT_EQ(random->seeds, 2);  // the loop itself did not start over
}

TEST_F(RangeHarness, EscAtTheShotLineThenNoShowsItAgainThenYesLeaves) {
  setDraws({0.0f, 0.5f, 0.0f});
  club("9", "w");
  swingAt(75);
  type(keys::Esc);
  type("n");
  type(keys::Esc);
  type("y");
  EXPECT_TRUE(run());
  EXPECT_EQ(random->drawn, 3);  // the shot's and the two greetings'
  EXPECT_EQ(fake.samplesPlayed(), joined({greeting, {"golf", "fh"}, greeting}));
}

TEST_F(RangeHarness, EscAtTheShotLineThenNoKeepsTheDistance) {
  setDraws({0.0f, 0.5f});
  club("9", "w");
  swingAt(75);
  type(keys::Esc);
  fake.wipeOnKey("n", {3, 5});
  type("n");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(text(3, 1, 25), " Your shot went 260 yards");
  EXPECT_EQ(text(5, 1, 45), " Press e to exit or any other key to continue");
  EXPECT_EQ(range.state.rangeContext, RangeContext::ShotReported);
}

}  // namespace
}  // namespace golf::murzel::testing
