// The putting screen of kavrin: the approach line, the applause of the
// first screen, the recall keys and the exit menu at its ready wait, and the
// score panel that follows the hole.
#include <gtest/gtest.h>

#include <algorithm>

#include "GreenPlay.h"
#include "support/NamedRows.h"

namespace golf::kavrin::testing {
namespace {

class GreenScreenTest : public GreenHarness {
 protected:
  int count(const std::string& sample) const {
    const auto all = samples();
    return static_cast<int>(std::count(all.begin(), all.end(), sample));
  }
  // The samples after the approach shot's last "golf" (and "fh"), up to
  // the first putt.
  std::vector<std::string> samplesOnArrival() const {
    const auto all = samples();
    auto from = std::find(all.rbegin(), all.rend(), "golf").base();
    if (from != all.end() && *from == "fh") ++from;
    auto to = std::find(from, all.end(), "hitputt");
    return {from, to};
  }
  // Seconds between the last two sample plays before the first putt.
  double pauseBeforeClap() const {
    const auto& commands = fake.commands();
    for (std::size_t i = 1; i < commands.size(); ++i) {
      if (commands[i].line.find("clap.wav") != std::string::npos) {
        return static_cast<double>(
                   (commands[i].at - commands[i - 1].at).count()) /
               1e9;
      }
    }
    return -1;
  }
};

TEST_F(GreenScreenTest, AWedgeApproachAtEightyPercentShowsTheApproachLine) {
  startRound();
  Approach wedge;
  wedge.club = pitchingWedge();
  wedge.note = 65;  // power 80
  driveToGreen(1, 12, wedge);
  // F2 at the ready prompt writes the screen again, its approach line too.
  fake.wipeOnKey(keys::F2, {1});
  type(keys::F2);
  useDraws();
  EXPECT_FALSE(run());
  expectTextAt(1, 1, " shot whent  80  yards");
  EXPECT_EQ(text(1, 29, 41), " You're On The Green 12 feet From The Pin");
  EXPECT_FALSE(game.round.pitchingWedgeShot);
}

TEST_F(GreenScreenTest, NoApproachLineAfterAnotherClub) {
  startRound();
  Approach iron;
  iron.club = everyClub()[4 + 8];  // the 9 iron
  driveToGreen(1, 12, iron);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(text(1, 1, 28), std::string(28, ' '));
}

TEST_F(GreenScreenTest, TheRecalledScreenHasNoApproachLineWhenTheFirstHadNone) {
  startRound();
  Approach iron;
  iron.club = everyClub()[4 + 8];  // the 9 iron
  driveToGreen(1, 12, iron);
  fake.wipeOnKey(keys::F2, {1});
  type(keys::F2);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(text(1, 1, 28), std::string(28, '#'));  // nothing written there
  EXPECT_EQ(text(1, 29, 41), " You're On The Green 12 feet From The Pin");
}

TEST_F(GreenScreenTest, NoApproachLineAfterAWedgeOutOfTheGreensideSand) {
  startRound();
  Approach beside;
  beside.fromYards = 16;
  beside.toYards = 25;
  const auto shots = planShots(501, 0, beside);
  ASSERT_FALSE(shots.empty());
  for (const PlannedShot& shot : shots) {
    club(shot.club.first, shot.club.second);
    meterStopAt(shot.note);
    addDraw(0);
    addDraw(0);
  }
  addDraw(0);  // beside the green: the sand trap, not the lake
  club("p", "w");
  meterStopAt(65);
  addDraw(0.5f);  // out of the trap
  addDraw(8.5f / (4.0f * static_cast<float>(shots.back().yardsAfter)));
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(count("sand"), 1);
  EXPECT_EQ(text(1, 1, 28), std::string(28, ' '));
  EXPECT_EQ(text(1, 29, 40), " You're On The Green 8 feet From The Pin");
  EXPECT_FALSE(game.round.greensideSand);
  EXPECT_FALSE(game.round.pitchingWedgeShot);
}

struct ApplauseCase {
  int note;  // of the approach swing
  int feet;
  int claps;
};
std::string nameOf(const ApplauseCase& c) {
  return "note" + std::to_string(c.note) + "_feet" + std::to_string(c.feet);
}
void PrintTo(const ApplauseCase& c, std::ostream* out) { *out << nameOf(c); }
class ApplauseTest : public GreenScreenTest,
                     public ::testing::WithParamInterface<ApplauseCase> {};

TEST_P(ApplauseTest, TheFirstPuttingScreenApplaudsOnceAtMost) {
  const ApplauseCase& c = GetParam();
  startRound();
  Approach approach;
  if (c.note > 72) {
    approach.note = c.note;
  } else {
    approach.highestNote = c.note;
  }
  driveToGreen(1, c.feet, approach);
  ASSERT_EQ(lastShots.back().note > 72, c.note > 72);
  putt(1);  // short: a second putting screen follows
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(samplesOnArrival(), std::vector<std::string>(
                                    static_cast<std::size_t>(c.claps), "clap"));
  if (c.claps > 0) {
    EXPECT_GE(pauseBeforeClap(), 3.0);
  }
  // After the putt: the screen again, never applause.
  const auto all = samples();
  auto putted = std::find(all.begin(), all.end(), "hitputt");
  ASSERT_NE(putted, all.end());
  EXPECT_EQ(std::find(putted, all.end(), "clap"), all.end());
}

INSTANTIATE_TEST_SUITE_P(Rules, ApplauseTest,
                         ::testing::Values(ApplauseCase{75, 5, 1},
                                           ApplauseCase{73, 30, 1},
                                           ApplauseCase{72, 9, 1},
                                           ApplauseCase{72, 10, 0},
                                           ApplauseCase{60, 20, 0}),
                         ::golf::testing::ByNameOf());

TEST_F(GreenScreenTest, EscAndRAtTheClubChoiceThenTheReadyPromptTakesTwoKeys) {
  startRound();
  type(keys::Esc);
  type("r");
  const int shots = driveToGreen(1, 10);
  type(" ");  // only writes the ready prompt again
  putt(20);   // the ready key and the putt: in
  useDraws();
  EXPECT_FALSE(run());  // at the score panel's wait
  EXPECT_EQ(text(1, 27, 28),
            " Your Score On Hole 1 Was " + std::to_string(shots + 1) + " ");
  EXPECT_EQ(game.round.holeNumber, 2);
  EXPECT_EQ(game.round.holeStrokes, shots + 1);
  EXPECT_FALSE(game.round.menuShown);
  EXPECT_EQ(count("hitputt"), 1);
}

TEST_F(GreenScreenTest, EscAndRAtTheClubChoiceRestoresTheStatusLine) {
  startRound();
  type(keys::Esc);
  type("r");
  useDraws();
  EXPECT_FALSE(run());  // the club prompt asks again
  EXPECT_EQ(row(25), std::string(21, ' ') + "Strike <F10> To Leave This Game" +
                         std::string(28, ' '));
  EXPECT_EQ(text(14, 1, 40),
            "    Choose Your Club." + std::string(19, ' '));  // r: no club
  EXPECT_TRUE(game.round.menuShown);
}

TEST_F(GreenScreenTest, TheMenuAnswerAtTheReadyPromptDoesNotStartThePutt) {
  startRound();
  const int shots = driveToGreen(1, 10);
  type(keys::Esc);
  type("r");
  putt(20);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.holeStrokes, shots + 1);
  EXPECT_EQ(count("hitputt"), 1);
  EXPECT_EQ(text(1, 27, 28),
            " Your Score On Hole 1 Was " + std::to_string(shots + 1) + " ");
}

TEST_F(GreenScreenTest, RecallKeysOnTheGreenCountNothing) {
  startRound();
  const int shots = driveToGreen(1, 10);
  type(keys::F1);  // the putting screen again (not the club bag)
  type(keys::F2);  // the same
  putt(17);        // a foot short
  type(keys::F1);  // the putt report and the screen again
  type(keys::F2);
  putt(2);                       // in
  keyDuringNextNote(1000, " ");  // stops a runaway meter if a recall putts
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(count("hitputt"), 2);
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(game.round.holeStrokes, shots + 2);
  EXPECT_EQ(row(20).find("Bag Of Clubs"), std::string::npos);
}

// The ball has dropped after two putts: F1 and F2 at the score panel show
// the score again; they never bring back the green to be putted again.
TEST_F(GreenScreenTest, RecallKeysAtTheScorePanelAfterTwoPuttsCountNothing) {
  startRound();
  const int shots = driveToGreen(1, 10);
  putt(17);
  putt(2);
  type(keys::F1);
  type(keys::F2);
  type(keys::F1);
  scoreKey();
  keyDuringNextNote(1000, " ");
  useDraws();
  EXPECT_FALSE(run());  // at hole 2's club prompt
  EXPECT_EQ(count("hitputt"), 2);
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(game.round.holeNumber, 2);
  EXPECT_EQ(game.round.totalStrokes, shots + 2);
  EXPECT_EQ(game.round.holeStrokes, 0);
  const ScoreTally& tally = game.round.tally;
  EXPECT_EQ(tally.awfulHoles + tally.doubleBogeys + tally.bogeys + tally.pars +
                tally.birdies + tally.eagles + tally.doubleEagles +
                tally.holesInOne,
            1);
}

TEST_F(GreenScreenTest, FOneAtTheScorePanelWritesItAgainWithTheSameValues) {
  startRound();
  const int shots = driveToGreen(1, 10);
  putt(20);
  type(keys::F1);
  type(keys::F1);
  useDraws();
  EXPECT_FALSE(run());  // still at the panel's wait
  const std::string strokes = std::to_string(shots + 1);
  EXPECT_EQ(text(1, 27, 28), " Your Score On Hole 1 Was " + strokes + " ");
  EXPECT_EQ(trimmedRow(3).substr(28), " Total Par So Far Is 5");
  EXPECT_EQ(trimmedRow(4).substr(27), " Your Current Score Is " + strokes);
  EXPECT_EQ(text(25, 25, 32), "    Strike Any Key To Continue  ");
  EXPECT_EQ(game.round.totalStrokes, shots + 1);
  EXPECT_EQ(game.round.holeNumber, 2);
  EXPECT_EQ(count("sinkputt"), 1);
}

// After a hole in one the tee's panel is still what F2 recalls, so F2 at
// the score panel draws that panel again and, being a key, ends the
// panel's wait; the recall is still under way as the next hole begins. The
// next hole's par is counted all the same: the total is the sum of the
// pars of the holes begun, however the last one was left.
TEST_F(GreenScreenTest,
       FTwoAtTheScorePanelAfterAHoleInOneLeavesNoParUncounted) {
  ASSERT_EQ(holeRecord(3, 1).par, 5);
  ASSERT_EQ(holeRecord(3, 2).par, 3);
  ASSERT_EQ(holeRecord(3, 3).par, 4);
  startRound(0, '3');
  playHole(1, 10);
  ASSERT_EQ(driveToGreen(2, 0), 1);  // holed from the tee
  scoreKey(keys::F2);
  driveToGreen(3, 10);
  putt(20);
  useDraws();
  EXPECT_FALSE(run());  // at hole 3's score panel
  EXPECT_EQ(game.round.tally.holesInOne, 1);
  EXPECT_EQ(text(1, 27, 26), " Your Score On Hole 3 Was ");
  EXPECT_EQ(trimmedRow(3).substr(28), " Total Par So Far Is 12");
  EXPECT_EQ(game.round.totalPar, 12);
}

}  // namespace
}  // namespace golf::kavrin::testing
