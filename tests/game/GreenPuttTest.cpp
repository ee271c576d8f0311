// The putting screen and the putt on the first green of a round, played
// from the first key: the putt report, where the ball stops, the capture,
// the 40-foot cap, the 7th putt and the handicap's bound.
#include <gtest/gtest.h>

#include <algorithm>

#include "GreenPlay.h"
#include "core/Core.h"
#include "core/PuttMeter.h"
#include "support/NamedRows.h"
#include "support/Schedule.h"

namespace golf::kavrin::testing {
namespace {

constexpr std::uint8_t ballGlyph = 2;

class PuttTest : public GreenHarness {
 protected:
  // The columns of row 22 that show the ball.
  std::vector<int> ballColumns() const {
    std::vector<int> at;
    for (int column = 1; column <= 80; ++column) {
      if (glyph(22, column) == ballGlyph) at.push_back(column);
    }
    return at;
  }
  std::string distanceLine() const { return trimmedRow(1).substr(28); }
  int count(const std::string& sample) const {
    const auto all = samples();
    return static_cast<int>(std::count(all.begin(), all.end(), sample));
  }
};

struct PuttCase {
  int feet;
  int reading;
  const char* report;    // row 7 after the putt
  const char* distance;  // row 1 from column 29
  int column;            // where the ball then lies on row 22
  float side;
};
std::string nameOf(const PuttCase& c) {
  return "feet" + std::to_string(c.feet) + "_reading" +
         std::to_string(c.reading);
}
void PrintTo(const PuttCase& c, std::ostream* out) { *out << nameOf(c); }

class PuttReadingTest : public PuttTest,
                        public ::testing::WithParamInterface<PuttCase> {};

TEST_P(PuttReadingTest, GivesItsLengthAndLeavesTheBallWhereItShould) {
  const PuttCase& c = GetParam();
  startRound();
  const int shots = driveToGreen(1, c.feet);
  putt(c.reading);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), c.report);
  EXPECT_EQ(distanceLine(), c.distance);
  EXPECT_EQ(ballColumns(), std::vector<int>{c.column});
  EXPECT_EQ(game.round.ballSide, c.side);
  EXPECT_EQ(text(5, 36, 11), " Strokes " + std::to_string(shots + 1) + " ");
  EXPECT_EQ(count("hitputt"), 1);
  EXPECT_EQ(count("sinkputt"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PuttReadingTest,
    ::testing::Values(
        PuttCase{3, 1, " putt went  1 foot",
                 " You're On The Green 2 feet From The Pin", 38, 1},
        PuttCase{3, 2, " putt went  1 foot",
                 " You're On The Green 2 feet From The Pin", 38, 1},
        PuttCase{3, 3, " putt went  2 feet",
                 " You're On The Green 1 foot From The Pin", 39, 1},
        PuttCase{3, 80, " putt went 40 feet",
                 " You're On The Green 37 feet From The Pin", 77, -1},
        PuttCase{10, 17, " putt went  9 feet",
                 " You're On The Green 1 foot From The Pin", 39, 1},
        PuttCase{10, 23, " putt went 12 feet",
                 " You're On The Green 2 feet From The Pin", 42, -1}),
    ::golf::testing::ByNameOf());

class PuttDropTest : public PuttTest,
                     public ::testing::WithParamInterface<int> {};

// 10 feet away: reading 18 ends a foot short, 21 half a foot past.
TEST_P(PuttDropTest, ABallEndingWithinAFootAndAHalfDrops) {
  startRound();
  const int shots = driveToGreen(1, 10);
  putt(GetParam());
  useDraws();
  EXPECT_FALSE(run());  // the score panel waits
  EXPECT_EQ(glyph(23, 40), ballGlyph);
  EXPECT_TRUE(ballColumns().empty());
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(text(1, 27, 28),
            " Your Score On Hole 1 Was " + std::to_string(shots + 1) + " ");
}

INSTANTIATE_TEST_SUITE_P(Capture, PuttDropTest, ::testing::Values(18, 21),
                         [](const auto& row) {
                           return "reading" + std::to_string(row.param);
                         });

TEST_F(PuttTest, TheNextPuttGoesBackFromTheOtherSide) {
  startRound();
  driveToGreen(1, 3);
  putt(80);  // 37 feet past, right of the hole
  putt(70);  // 35 feet back: 2 feet short, still right of it
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(ballColumns(), std::vector<int>{42});
  EXPECT_EQ(game.round.ballSide, -1);
  EXPECT_EQ(trimmedRow(7), " putt went 35 feet");
  EXPECT_EQ(distanceLine(), " You're On The Green 2 feet From The Pin");
}

TEST_F(PuttTest, AnApproachLeftAFootAwayDropsOnArrival) {
  startRound();
  const int shots = driveToGreen(1, 1);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(glyph(23, 40), ballGlyph);
  EXPECT_EQ(count("hitputt"), 0);
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(text(1, 27, 28),
            " Your Score On Hole 1 Was " + std::to_string(shots) + " ");
  for (int r = 2; r <= 9; ++r) {
    EXPECT_EQ(row(r).find("Strokes"), std::string::npos) << r;
    EXPECT_EQ(row(r).find("ready to putt"), std::string::npos) << r;
  }
}

struct FarCase {
  int feet;
  int column;
  const char* number;
};
std::string nameOf(const FarCase& c) { return "feet" + std::to_string(c.feet); }
void PrintTo(const FarCase& c, std::ostream* out) { *out << nameOf(c); }
class FarBallTest : public PuttTest,
                    public ::testing::WithParamInterface<FarCase> {};

TEST_P(FarBallTest, NoBallLiesFurtherThanFortyFeet) {
  const FarCase& c = GetParam();
  startRound();
  driveToGreen(1, c.feet);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(ballColumns(), std::vector<int>{c.column});
  EXPECT_EQ(text(1, 49, 4), c.number);
  EXPECT_EQ(game.round.pinDistance, c.feet > 40 ? 40 : c.feet);
}

INSTANTIATE_TEST_SUITE_P(Cap, FarBallTest,
                         ::testing::Values(FarCase{59, 3, " 40 "},
                                           FarCase{40, 3, " 40 "},
                                           FarCase{39, 3, " 39 "},
                                           FarCase{38, 2, " 38 "}),
                         ::golf::testing::ByNameOf());

TEST_F(PuttTest, TheScheduleOfTwoPutts) {
  startRound(0);
  const int shots = driveToGreen(1, 20);
  putt(10);  // 5 feet: 15 left
  putt(30);  // 15 feet: in
  useDraws();
  EXPECT_FALSE(run());
  ASSERT_EQ(shots, 2);
  EXPECT_EQ(count("sinkputt"), 1);
  // The putt meter starts on note 0, a rest.
  const auto [cue, rest, step, stop] = golf::testing::PuttMeterTimes{};
  // Tones: the first putt's cues are 94 to 96 and its notes 97 to 106
  // (1 to 10); the second putt's cues 107 to 109, its notes from 110.
  golf::testing::expectSchedule(
      golf::testing::heardOn(fake),
      {
          {"approach to its applause: the flight of 277 yards and 3 s", "golf",
           2, "clap", 0, 277 / 250.0 + 3.0},
          {"applause to the first cue, 0.4 s", "clap", 0, "tone", 94, 0.4},
          {"first cue to the second", "tone", 94, "tone", 95, cue + 0.4},
          {"second cue to the third", "tone", 95, "tone", 96, cue + 0.4},
          {"third cue to the first sounding note", "tone", 96, "tone", 97,
           cue + 0.4 + rest},
          {"one meter step", "tone", 97, "tone", 98, step},
          {"stop note to the putt", "tone", 106, "hitputt", 0, stop},
          {"putt to the next cue: the roll's 10/8/4 s and 0.4 s", "hitputt", 0,
           "tone", 107, 10 / 8.0 / 4 + 0.4},
          {"second putt's first sounding note", "tone", 109, "tone", 110,
           cue + 0.4 + rest},
          {"putt to the ball in the hole: the roll's 30/8/4 s", "hitputt", 1,
           "sinkputt", 0, 30 / 8.0 / 4},
      });
}

TEST_F(PuttTest, TheSeventhPuttDropsWhateverItsLength) {
  startRound(10);  // the handicap's bound is the 12th stroke
  const int shots = driveToGreen(1, 40);
  ASSERT_LE(shots, 4);
  for (int p = 0; p < 7; ++p) putt(1);  // half a foot each
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(count("hitputt"), 7);
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(glyph(23, 40), ballGlyph);
  EXPECT_EQ(game.round.totalStrokes, shots + 7);
}

TEST_F(PuttTest, WithHandicapZeroTheFifthStrokeDrops) {
  startRound(0);
  const int shots = driveToGreen(1, 10);
  ASSERT_EQ(shots, 2);
  putt(1);  // stroke 3: 9 feet left
  putt(1);  // stroke 4: 8 feet left
  putt(1);  // stroke 5: in, whatever its length
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(count("hitputt"), 3);
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(game.round.totalStrokes, 5);
}

TEST_F(PuttTest, NeverStoppingTheMeterRisesAndFallsWithoutNewCues) {
  startRound();
  driveToGreen(1, 20);
  type(" ");
  // Stopped on the second rise at reading 4: three cues, 80 rising notes,
  // 80 falling (the last, 0, a rest), then 4 more.
  meterStopAt(3 + 80 + 80 + 4 + 24 - 3);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), " putt went  2 feet");
}

TEST_F(PuttTest, AKeyDuringTheCuesDoesNotStopTheMeter) {
  startRound();
  driveToGreen(1, 20);
  keyDuringNextNote(2, "x");  // the second cue
  putt(5);
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), " putt went  3 feet");
  EXPECT_EQ(game.round.meterStop, 5);
}

// The meter alone, without its cues: the notes it plays and where it stops.
class PuttMeterTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  Core core{platform};
};

TEST_F(PuttMeterTest, TheJoystickButtonStopsItToo) {
  platform.buttonDuringNote(12);
  EXPECT_EQ(puttMeter(core), 12);
}

// A key already there at the rest that opens the rise stops the meter on
// note 0, which is no stop: the rise ends at once and the fall begins at
// the top.
TEST_F(PuttMeterTest, AStopOnTheOpeningRestEndsTheRiseAndTheFallGoesOn) {
  platform.keyAt(0, "x");
  platform.keyDuringNote(3, " ");
  EXPECT_EQ(puttMeter(core), 78);
  const auto& tones = platform.tones();
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_EQ(tones[0].frequencyHz, 0);                     // the rest
  EXPECT_GT(tones[1].frequencyHz, tones[3].frequencyHz);  // falling
}

}  // namespace
}  // namespace golf::kavrin::testing
