// The shot cycle of a hole played through the whole program: swing, flight,
// lie, report, penalties and applause, until the ball reaches the green.
#include <algorithm>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "game/Shot.h"
#include "game/ShotReport.h"
#include "support/Schedule.h"

namespace golf::kavrin::testing {
namespace {

// The three lines of the shot report on rows 2 to 4.
class ShotHarness : public GameHarness {
 protected:
  void expectReport(const std::string& row2, const std::string& row3,
                    const std::string& row4) {
    EXPECT_EQ(text(2, 1, 40), row2 + std::string(40 - row2.size(), ' '));
    expectTextAt(3, 1, row3);
    expectTextAt(4, 1, row4);
  }
};

// Course 1, hole 1: 501 yards, par 5, Deep Rough left, Trees right, a
// fairway of 60. The player has handicap 10, so a full shot flies
// floor(280 - 12.5 x clubValue + 20 x r) yards before the power.
class ShotCycle : public ShotHarness {
 protected:
  void teeOff(char problemArea = '3') {
    withPlayerCommand();
    typeSetUp("Bob", "10", problemArea, '1');
  }
  // The samples after the title's three.
  std::vector<std::string> shotSamples() const {
    std::vector<std::string> all = fake.samplesPlayed();
    return {all.begin() + 3, all.end()};
  }
  using Samples = std::vector<std::string>;
};

TEST_F(ShotCycle, FirstTeeShowsPicturepanelAndBag) {
  teeOff();
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.holeNumber, 1);
  EXPECT_EQ(game.round.totalPar, 5);
  EXPECT_EQ(game.round.lie, Terrain::Fairway);
  expectTextAt(2, 1, "\xba    You Are At No. 1 Tee");
  expectTextAt(7, 1, "On Your Left Is Deep Rough");
  EXPECT_EQ(glyph(23, 60), 248);  // the ball on the tee
  expectTextAt(20, 1, " Bob     This Is Your Bag Of Clubs: ");
  expectTextAt(14, 4, " Choose Your Club.");
  expectTextAt(25, 25, " Strike <F10> To Leave This Game ");
}

TEST_F(ShotCycle, RecallKeysAtTheFirstClubPromptAddNoPar) {
  teeOff();
  fake.wipeOnKey(keys::F2, {2, 3});  // the panel must be written again
  typeKeys({keys::F2, keys::F2, keys::F1, "5", keys::F2, keys::F1, "3"});
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.totalPar, 5);
  expectTextAt(2, 1, "\xba    You Are At No. 1 Tee");
  expectTextAt(3, 1, "\xba     Distance 501 Yards");
  expectTextAt(3, 28, "\xba");
  expectTextAt(20, 1, " Bob     This Is Your Bag Of Clubs: ");
  // F2 at the second key refused the 5 and asked again; 3 is the new
  // first key.
  expectTextAt(14, 10, "3 ");
  EXPECT_TRUE(fake.tones().empty());
}

TEST_F(ShotCycle, AHandicapFarBelowAYardStillShortensTheShot) {
  // 30 - h with h = 1E-15 is just under 30: a 4 wood at full power with
  // both draws 0 flies 250 - 2h yards, whose whole part is 249.
  withPlayerCommand();
  typeSetUp("Bob", "1E-15", '3', '1');
  club("4", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(game.profile.handicap, 1e-15f);
  EXPECT_EQ(game.round.shotDistance, 249);
  expectReport(" Shot Went 249 Yards.", " It's 252 Yards From The Green",
               " And Is 0 Yards Off Line In Fairway");
}

TEST_F(ShotCycle, TheScheduleOfThreeShots) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f,  // 1 wood, great: 277 yards, fairway, applause
            0.5f, 0.0f,        // 9 iron at 0.9: 108 yards, fairway
            0.0f});
  club("1", "w");
  swingAt(75);
  club("9", "i");
  swingAt(70);
  club("3", "w");
  swingAt(30);
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.holeStrokes, 3);
  const auto [cue, step, stop] = golf::testing::SwingMeterTimes{};
  // Tones: the first meter's cues are 0 to 2, its notes 3 to 53 (25 to
  // 75); the second meter starts at 54 and stops at 102 (note 70); the
  // third starts at 103. The title played "golf" first.
  golf::testing::expectSchedule(
      golf::testing::heardOn(fake),
      {
          {"title to the first cue, 0.4 s", "splash", 0, "tone", 0, 0.4},
          {"first cue to the second, 0.4 s after it", "tone", 0, "tone", 1,
           cue + 0.4},
          {"second cue to the third", "tone", 1, "tone", 2, cue + 0.4},
          {"third cue to the first meter note", "tone", 2, "tone", 3,
           cue + 0.4},
          {"one meter step", "tone", 3, "tone", 4, step},
          {"stop note to the strike", "tone", 53, "golf", 1, stop},
          {"strike to applause: the flight of 277 yards and 4.2 s", "golf", 1,
           "clap", 0, 277 / 250.0 + 4.2},
          {"applause to the next cue, 0.4 s", "clap", 0, "tone", 54, 0.4},
          {"second meter's cues", "tone", 55, "tone", 56, cue + 0.4},
          {"second meter's first note", "tone", 56, "tone", 57, cue + 0.4},
          {"strike to the next cue: the flight of 108 yards and 0.4 s", "golf",
           2, "tone", 103, 108 / 250.0 + 0.4},
          {"third meter's first note", "tone", 105, "tone", 106, cue + 0.4},
      });
}

TEST_F(ShotCycle, VoidSwingOnNote25CountsNothing) {
  teeOff();
  club("1", "w");
  swingAt(25);
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.holeStrokes, 0);
  EXPECT_EQ(game.round.meterStop, 25);
  EXPECT_TRUE(shotSamples().empty());
  EXPECT_EQ(text(16, 1, 40), "    Or PW For Pitching Wedge.           ");
  expectTextAt(14, 4, " Choose Your Club.              ");
}

TEST_F(ShotCycle, GreatDriveToTheFairwayIsApplaudedAndTheDriverRuleBites) {
  teeOff();
  setDraws({0.0f,          // title
            0.5f, 0.0f,    // drive: 277 yards, straight
            0.5f, 0.0f});  // driver again: 17 yards, straight
  club("1", "w");
  swingAt(75);
  club("1", "w");
  swingAt(75);
  fake.wipeOnKey(keys::F2, {3, 4});
  type(keys::F2);  // the report again
  EXPECT_FALSE(run());
  EXPECT_EQ(shotSamples(), (Samples{"golf", "fh", "clap", "swing", "clap"}));
  expectReport(" Shot Went 17 Yards.", " It's 207 Yards From The Green",
               " And Is 0 Yards Off Line In Fairway");
  expectTextAt(5, 1, " Where Did You Learn To Play Golf, HUH??");
  expectTextAt(6, 1, " You Don't Hit A Driver In The Fairway");
  EXPECT_EQ(game.round.holeStrokes, 2);
  EXPECT_EQ(game.round.distanceToHole, 207);
  EXPECT_EQ(game.round.previousDistance, 224);
}

TEST_F(ShotCycle, ApplauseOnlyForAGreatSwingThatFindsTheFairway) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f,    // power 0.9: 249 yards, fairway
            0.0f, 0.0f, 0.0f});  // 4 wood full: 230, beside the green, sand
  club("1", "w");
  swingAt(70);
  club("4", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotSamples(), (Samples{"golf", "golf", "fh"}));
  expectReport(" Shot Went 230 Yards.", " It's 22 Yards From The Green",
               " And Is 0 Yards Off Line In Sand Trap");
  EXPECT_EQ(game.round.lie, Terrain::SandTrap);
  EXPECT_TRUE(game.round.greensideSand);
  EXPECT_TRUE(game.round.applausePending);
}

TEST_F(ShotCycle, EveryShotSampleIsNamedWhileItPlaysForThoseWhoCannotHear) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f,  // drive to 224, applauded
            0.0f, 0.0f, 0.5f,  // 3 wood into the lake
            0.0f});
  club("1", "w");
  swingAt(75);
  club("3", "w");
  swingAt(67);
  fake.sampleSeconds = 0.3;
  EXPECT_FALSE(run());
  // Each name while its sample plays, then an empty one as it ends.
  std::vector<std::string> named, ended;
  std::vector<double> nameSeconds, endSeconds;
  for (const VisibleMeterEvent& event : fake.visibleMeterEvents()) {
    if (event.kind != VisibleMeterEvent::Kind::Sample) continue;
    const double at = std::chrono::duration<double>(event.at).count();
    if (!event.sample.empty()) {
      EXPECT_EQ(named.size(), ended.size()) << "two names at once";
      named.push_back(event.sample);
      nameSeconds.push_back(at);
    } else {
      ASSERT_EQ(ended.size() + 1, named.size()) << "an end without a name";
      ended.push_back(named.back());
      endSeconds.push_back(at);
    }
  }
  EXPECT_EQ(named, fake.samplesPlayed());
  EXPECT_EQ(ended, named);
  for (std::size_t i = 0; i < endSeconds.size(); ++i) {
    EXPECT_NEAR(endSeconds[i] - nameSeconds[i], 0.3, 1e-6) << named[i];
  }
  EXPECT_EQ(shotSamples(),
            (Samples{"golf", "fh", "clap", "golf", "splash", "pen"}));
}

TEST_F(ShotCycle, LakeBesideTheGreenCostsTwoStrokesAndReturnsTheBall) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f,  // drive to 224
            0.0f, 0.0f, 0.5f,  // 3 wood at 0.84: 203, beside, the lake
            0.0f});            // driver again, after the penalty
  club("1", "w");
  swingAt(75);
  club("3", "w");
  swingAt(67);
  type(keys::F2);  // the report again, after the penalty
  club("1", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotSamples(), (Samples{"golf", "fh", "clap", "golf", "splash",
                                    "pen", "golf", "fh", "clap"}));
  EXPECT_TRUE(game.round.penaltyTaken);
  // The drive after the penalty is a full shot from the fairway at 224:
  // 267 yards, 43 past the hole.
  EXPECT_EQ(game.round.holeStrokes, 4);
  expectReport(" Shot Went 267 Yards.", " It's 43 Yards From The Green",
               " And Is 0 Yards Off Line In Fairway");
  expectTextAt(8, 1, " Too Much Club, You're Over The Green");
}

TEST_F(ShotCycle, PenaltyReportReplacesThePenaltyLines) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f});
  club("1", "w");
  swingAt(75);
  club("3", "w");
  swingAt(67);
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.holeStrokes, 3);
  EXPECT_EQ(game.round.lie, Terrain::Fairway);
  EXPECT_EQ(game.round.distanceToHole, 224);
  EXPECT_EQ(game.round.pinDistance, 224);
  EXPECT_FALSE(game.round.applausePending);
  expectReport(" Shot Went 0 Yards.", " It's 224 Yards From The Green",
               " And Is 0 Yards Off Line In Fairway");
  // The penalty lines were longer than the report over them.
  expectTextAt(3, 1, " It's 224 Yards From The Green");
}

TEST_F(ShotCycle, SandShotThatStaysInTheTrapThenOneOutToTheGreen) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f,  // drive to 224
            0.0f, 0.0f, 0.0f,  // 3 wood at 0.84: 21 yards away, in the sand
            0.0f,              // the wedge dubs it
            0.5f, 0.5f});      // the 9 iron gets out, 42 feet from the pin
  club("1", "w");
  swingAt(75);
  club("3", "w");
  swingAt(67);
  club("p", "w");
  swingAt(60);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotSamples(), (Samples{"golf", "fh", "clap", "golf", "sand"}));
  EXPECT_EQ(game.round.holeStrokes, 3);
  EXPECT_EQ(game.round.lie, Terrain::SandTrap);
  expectTextAt(1, 1, " You Dubbed It. Shot Still In The Trap.");
  expectReport(" Shot Went 0 Yards.", " It's 21 Yards From The Green",
               " And Is 0 Yards Off Line In Sand Trap");
}

TEST_F(ShotCycle, WithinFifteenYardsTheGreenTakesOver) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f});
  club("1", "w");
  swingAt(75);
  club("3", "w");
  swingAt(67);
  club("p", "w");
  swingAt(60);
  club("9", "i");
  swingAt(50);
  // F1 at the ready prompt: the putting screen again, not the club bag.
  fake.wipeOnKey(keys::F1, {1});
  type(keys::F1);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotSamples(),
            (Samples{"golf", "fh", "clap", "golf", "sand", "sand"}));
  // floor(0.5 x 21 x 4) = 42 feet; no ball lies more than 40 from the hole.
  EXPECT_TRUE(game.round.greenShown);
  EXPECT_EQ(game.round.holeStrokes, 4);
  expectTextAt(1, 29, " You're On The Green 40 feet From The Pin ");
  EXPECT_EQ(row(20).find("Bag Of Clubs"), std::string::npos);
}

TEST_F(ShotCycle, SliceIntoTheTreesThenATreeHit) {
  teeOff('1');
  setDraws({0.0f, 0.5f, 0.9f,    // drive: 277 yards, 59.16 off line
            0.0f, 0.5f, 0.0f});  // tree check fails: 17 yards, straight
  club("1", "w");
  swingAt(75);
  club("2", "w");
  swingAt(60);
  EXPECT_FALSE(run());
  EXPECT_EQ(shotSamples(), (Samples{"golf", "fh", "woods", "woods"}));
  expectTextAt(1, 1, "YOU Sliced Outa SIGHT.");
  expectTextAt(5, 1, " You Hit A Tree. Try Again.");
  expectReport(" Shot Went 17 Yards.", " It's 214 Yards From The Green",
               " And Is 0 Yards Off Line In Fairway");
  EXPECT_EQ(game.round.previousDistance, 231);
  EXPECT_EQ(game.round.holeStrokes, 2);
}

TEST_F(ShotCycle, SlicedDriveReportsTheTrees) {
  teeOff('1');
  setDraws({0.0f, 0.5f, 0.9f});
  club("1", "w");
  swingAt(75);
  EXPECT_FALSE(run());
  expectReport(" Shot Went 277 Yards.", " It's 231 Yards From The Green",
               " And Is 59 Yards Off Line In Trees");
  EXPECT_EQ(game.round.lie, Terrain::Trees);
  EXPECT_TRUE(game.round.applausePending);  // no fairway, no applause
}

TEST_F(ShotCycle, RestartStartsTheWholeProgramOverWithEveryRecordReset) {
  teeOff();
  setDraws({0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f});
  club("1", "w");
  swingAt(75);
  club("3", "w");
  swingAt(67);  // into the lake: a penalty, three strokes
  // The play-again answer, stood in for by the penalty's sample.
  bool restarted = false;
  fake.onCommand = [&restarted](FakePlatform&, const RecordedCommand& c) {
    if (!restarted && c.line == "plany pen.wav > nul") {
      restarted = true;
      throw RestartGame{};
    }
  };
  typeSetUp("Ann", "20", '2', '3');
  // F2 at the new first tee: its panel again.
  fake.wipeOnKey(keys::F2, {2, 3});
  type(keys::F2);
  EXPECT_FALSE(run());
  ASSERT_TRUE(restarted);
  // The title came again, then the set-up and the course choice.
  const std::vector<std::string> samples = fake.samplesPlayed();
  EXPECT_EQ(std::count(samples.begin(), samples.end(), "hit"), 2);
  EXPECT_EQ(game.profile.playerName, " Ann    ");
  EXPECT_EQ(game.profile.handicap, 20);
  EXPECT_EQ(game.profile.problemArea, ProblemArea::PoorDistance);
  EXPECT_EQ(game.round.courseNumber, 3);
  EXPECT_EQ(game.round.holeNumber, 1);
  EXPECT_EQ(game.round.totalPar, 5);
  EXPECT_EQ(game.round.holeStrokes, 0);
  EXPECT_FALSE(game.round.penaltyTaken);
  EXPECT_EQ(game.round.distanceToHole, 628);
  EXPECT_EQ(game.core.samples.playerCommand, "plany");
  expectTextAt(3, 1, "\xba     Distance 628 Yards");
}

// One shot played from a chosen spot, without the rest of the program.
class OneShot : public ShotHarness {
 protected:
  ShotEnd shoot(ClubChoice club, float meterStop) {
    game.round.meterStop = meterStop;
    game.round.swingPower = (meterStop - 25) * 2 / 100;
    game.round.applausePending = true;
    const ShotKind kind = dispatchShot(game, club);
    return playShot(game, kind, club);
  }
  const ClubChoice driver{ClubKind::Wood, 1, 1.0f};
};

TEST_F(OneShot, TheDistanceBandsAfterAStraight277YardDrive) {
  struct Case {
    float yardsToHole;
    ShotEnd end;
    Terrain lie;
    float pinDistance;
    bool tooMuchClub;
  };
  // Draws: the distance (0.5: 277 yards), the spread (0: straight), then
  // 0.99 for whatever the band draws. The ball starts on an adjacent
  // fairway, which a ball at the hole keeps.
  const Case cases[] = {
      {278, ShotEnd::OnGreen, Terrain::AdjacentFairway, 0, false},  // 1
      {279, ShotEnd::OnGreen, Terrain::Fairway, 7, false},          // 2 yards
      {292, ShotEnd::OnGreen, Terrain::Fairway, 59, false},         // 15 yards
      {293, ShotEnd::Reported, Terrain::SandTrap, 16, false},
      {302, ShotEnd::Reported, Terrain::SandTrap, 25, false},
      {303, ShotEnd::Reported, Terrain::Fairway, 26, false},
      {258, ShotEnd::Reported, Terrain::SandTrap, 19, false},  // 19 past
      {257, ShotEnd::Reported, Terrain::SandTrap, 20, true},   // 20 past
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    Game fresh(platform);
    fresh.core.random =
        std::make_unique<ScriptedRandom>(std::vector<float>{0.5f, 0.0f, 0.99f});
    readTerrainNames(fresh);
    fresh.round.courseNumber = 1;
    fresh.round.holeNumber = 1;
    readNextHole(fresh);
    fresh.profile.handicap = 10;
    fresh.profile.problemArea = ProblemArea::PerfectPlayer;
    fresh.round.distanceToHole = c.yardsToHole;
    fresh.round.lie = Terrain::AdjacentFairway;
    fresh.round.meterStop = 75;
    fresh.round.swingPower = 1;
    ClubChoice club = driver;
    const ShotEnd end = playShot(fresh, dispatchShot(fresh, club), club);
    EXPECT_EQ(end, c.end) << c.yardsToHole;
    EXPECT_EQ(fresh.round.shotDistance, 277) << c.yardsToHole;
    EXPECT_EQ(fresh.round.pinDistance, c.pinDistance) << c.yardsToHole;
    EXPECT_EQ(fresh.round.lie, c.lie) << c.yardsToHole;
    EXPECT_EQ(fresh.round.previousDistance, c.yardsToHole);
    EXPECT_EQ(
        platform.textAt(8, 1, 37) == " Too Much Club, You're Over The Green",
        c.tooMuchClub)
        << c.yardsToHole;
  }
}

TEST_F(OneShot, HookOutOfBoundsCostsAPenaltyAndFreesTheDriver) {
  atHole(1, 5);  // 340 yards, Out Of Bounds left, fairway of 80
  game.profile.handicap = 30;
  game.profile.problemArea = ProblemArea::Hook;
  game.round.lie = Terrain::Fairway;
  setDraws({0.5f, 0.9f});  // 230 yards, 94.09 off line: 93 is the limit
  EXPECT_EQ(shoot(driver, 75), ShotEnd::Reported);
  EXPECT_EQ(fake.samplesPlayed(),
            (std::vector<std::string>{"golf", "fh", "woods", "pen"}));
  expectTextAt(1, 1, "You Hooked Outa SIGHT.");
  EXPECT_EQ(game.round.holeStrokes, 2);
  EXPECT_TRUE(game.round.penaltyTaken);
  EXPECT_EQ(game.round.lie, Terrain::Fairway);
  EXPECT_EQ(game.round.distanceToHole, 340);
  expectReport(" Shot Went 0 Yards.", " It's 340 Yards From The Green",
               " And Is 0 Yards Off Line In Fairway");
  // After a penalty the driver is a full shot from anywhere.
  ClubChoice club = driver;
  EXPECT_EQ(dispatchShot(game, club), ShotKind::FullShot);
  game.round.penaltyTaken = false;
  EXPECT_EQ(dispatchShot(game, club), ShotKind::DriverRule);
}

TEST_F(OneShot, DispatchByClubAndLie) {
  struct Case {
    ClubChoice club;
    Terrain lie;
    float holeStrokes;
    ShotKind kind;
    float clubValueAfter;
  };
  const ClubChoice iron5{ClubKind::Iron, 5, 14.5f};
  const ClubChoice wedge{ClubKind::PitchingWedge, 0, 20.0f};
  const ClubChoice wood3{ClubKind::Wood, 3, 3.0f};
  const Case cases[] = {
      {iron5, Terrain::SandTrap, 2, ShotKind::SandShot, 14.5f},
      {wedge, Terrain::SandTrap, 2, ShotKind::SandShot, 20.0f},
      {iron5, Terrain::Trees, 2, ShotKind::FullShot, 9.5f},
      {wedge, Terrain::Fairway, 0, ShotKind::FullShot, 15.0f},
      {wood3, Terrain::DeepRough, 2, ShotKind::TreeCheck, 3.0f},
      {driver, Terrain::Trees, 2, ShotKind::TreeCheck, 1.0f},
      {driver, Terrain::Fairway, 0, ShotKind::FullShot, 1.0f},
      {driver, Terrain::SandTrap, 3, ShotKind::DriverRule, 1.0f},
      {wood3, Terrain::Fairway, 1, ShotKind::FullShot, 3.0f},
  };
  for (const Case& c : cases) {
    game.round.lie = c.lie;
    game.round.holeStrokes = c.holeStrokes;
    ClubChoice club = c.club;
    EXPECT_EQ(dispatchShot(game, club), c.kind) << c.club.clubValue;
    EXPECT_EQ(club.clubValue, c.clubValueAfter) << c.club.clubValue;
  }
}

TEST_F(OneShot, DubFromTheRough) {
  atHole(1, 1);
  game.profile.handicap = 10;
  game.profile.problemArea = ProblemArea::PoorDistance;
  game.round.lie = Terrain::DeepRough;
  game.round.distanceToHole = 300;
  setDraws({0.5f, 0.99f, 0.99f});  // 15 < 18: dubbed; 34 yards
  const ClubChoice wood2{ClubKind::Wood, 2, 2.0f};
  EXPECT_EQ(shoot(wood2, 60), ShotEnd::Reported);
  expectTextAt(5, 1, " You Dubbed It.");
  expectTextAt(6, 1, " What Did You Say Your Handicap Was ?");
  EXPECT_EQ(game.round.shotDistance, 34);
  EXPECT_EQ(game.round.distanceToHole, 266);
  EXPECT_EQ(game.round.lie, Terrain::Fairway);
  EXPECT_TRUE(fake.samplesPlayed().empty());  // no golf, no flight
}

// Out of a sand trap the wedge gets out when r x spread - handicap reaches
// 13; the spread is 100 for a player whose problem is sand and 150 for
// every other, so the sand player stays in more often.
TEST_F(OneShot, TheSandShotsSpreadByProblemArea) {
  struct Row {
    float draw, handicap;
    bool outWithSpread100, outWithSpread150;
  };
  const Row rows[] = {
      {0.125f, 0, false, true},      // 12.5 and 18.75
      {0.125f, 5.75f, false, true},  // 6.75 and just 13
      {0.25f, 12, true, true},       // just 13 and 25.5
      {0.25f, 12.5f, false, true},   // 12.5 and 25
      {0.0625f, 0, false, false},    // 6.25 and 9.375
  };
  const ProblemArea areas[] = {
      ProblemArea::Hook,         ProblemArea::Slice,
      ProblemArea::PoorDistance, ProblemArea::PerfectPlayer,
      ProblemArea::SandTrapPlay, ProblemArea::PoorPutting,
  };
  const ClubChoice wedge{ClubKind::PitchingWedge, 0, 20.0f};
  for (const ProblemArea area : areas) {
    for (const Row& row : rows) {
      SCOPED_TRACE("problem area " + std::to_string(static_cast<int>(area)) +
                   ", draw " + std::to_string(row.draw) + ", handicap " +
                   std::to_string(row.handicap));
      atHole(1, 1);
      game.core.screen.clearScreen();
      fake.clearRecordings();
      game.profile.problemArea = area;
      game.profile.handicap = row.handicap;
      game.round.lie = Terrain::SandTrap;
      game.round.holeStrokes = 2;
      game.round.distanceToHole = 20;
      game.round.pinDistance = 20;
      setDraws({row.draw, 0.5f});  // then the distance on the green
      const bool out = area == ProblemArea::SandTrapPlay ? row.outWithSpread100
                                                         : row.outWithSpread150;
      EXPECT_EQ(shoot(wedge, 60), out ? ShotEnd::OnGreen : ShotEnd::Reported);
      EXPECT_EQ(fake.samplesPlayed(), std::vector<std::string>{"sand"});
      EXPECT_EQ(trimmedRow(1),
                out ? "" : " You Dubbed It. Shot Still In The Trap.");
      if (out) {
        EXPECT_EQ(game.round.pinDistance, 40);  // 0.5 x 20 yards x 4 feet
      } else {
        expectTextAt(4, 1, " And Is 0 Yards Off Line In Sand Trap");
      }
    }
  }
}

// From the trees or the deep rough the shot is struck when the whole part
// of r x 50 - handicap is 18 or more; 17 hits a tree.
TEST_F(OneShot, TheTreeCheckStrikesFromEighteen) {
  struct Row {
    float draw, handicap;
    int x;  // the whole part the check compares
  };
  const Row rows[] = {
      {0.375f, 0.75f, 18},  // 18.75 - 0.75: just 18
      {0.375f, 1.0f, 17},   // 17.75
      {0.375f, 1.75f, 17},  // 17 exactly
      {0.5f, 6.75f, 18},    // 18.25
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    atHole(1, 1);
    game.core.screen.clearScreen();
    fake.clearRecordings();
    game.profile.problemArea = ProblemArea::PerfectPlayer;
    game.profile.handicap = row.handicap;
    game.round.lie = Terrain::Trees;
    game.round.holeStrokes = 1;
    game.round.distanceToHole = 400;
    setDraws({row.draw, 0.5f, 0.0f});
    EXPECT_EQ(shoot(driver, 75), ShotEnd::Reported);
    const std::vector<std::string> played = fake.samplesPlayed();
    ASSERT_FALSE(played.empty());
    if (row.x >= 18) {
      EXPECT_EQ(played.front(), "golf");
      EXPECT_EQ(trimmedRow(5), "");
    } else {
      EXPECT_EQ(played.front(), "woods");
      EXPECT_EQ(trimmedRow(5), " You Hit A Tree. Try Again.");
    }
  }
}

TEST_F(OneShot, APoorDistancePlayerWhoStraysKeepsTheLie) {
  atHole(1, 5);
  game.profile.handicap = 30;
  game.profile.problemArea = ProblemArea::PoorDistance;
  game.round.lie = Terrain::SandTrap;
  setDraws({0.5f, 0.9f});  // 230 yards, 94.09 off line
  EXPECT_EQ(shoot(driver, 75), ShotEnd::Reported);
  EXPECT_EQ(game.round.lie, Terrain::SandTrap);
  EXPECT_EQ(game.round.distanceToHole, 144);
  EXPECT_EQ(text(1, 1, 11), std::string(11, ' '));
  expectReport(" Shot Went 230 Yards.", " It's 144 Yards From The Green",
               " And Is 94 Yards Off Line In Sand Trap");
}

TEST_F(OneShot, RecalledReportReprintsTheLinesAndNothingElse) {
  atHole(1, 1);  // Trees on the right
  game.profile.handicap = 10;
  game.profile.problemArea = ProblemArea::Slice;
  game.round.lie = Terrain::Fairway;
  setDraws({0.5f, 0.9f});  // 277 yards, 59.16 off line: into the trees
  EXPECT_EQ(shoot(driver, 75), ShotEnd::Reported);
  EXPECT_EQ(fake.samplesPlayed(),
            (std::vector<std::string>{"golf", "fh", "woods"}));
  game.core.screen.clearScreen();

  recallShotReport(game);
  expectReport(" Shot Went 277 Yards.", " It's 231 Yards From The Green",
               " And Is 59 Yards Off Line In Trees");
  EXPECT_EQ(fake.samplesPlayed().size(), 3u);  // no trees' sound again
  EXPECT_EQ(game.round.holeStrokes, 1);
  EXPECT_TRUE(game.round.applausePending);
  EXPECT_EQ(trimmedRow(14), "");  // no club prompt
}

}  // namespace
}  // namespace golf::kavrin::testing
