// Placing a ball: the numeric reading of the typed distance, the random
// placement, and the first putting screen of the ball.
#include <string>

#include "practice/PracticeHarness.h"
#include "support/NamedRows.h"

namespace golf::tolvek::testing {
namespace {

struct Placement {
  const char* typed;
  float draw;  // for a random placement
  const char* distanceLine;
  int ballColumn;
};
std::string nameOf(const Placement& p) {
  return std::string("typed_") + p.typed + "_draw" +
         ::golf::testing::numberName(p.draw);
}
void PrintTo(const Placement& p, std::ostream* out) { *out << nameOf(p); }

class PlaceBall : public PracticeHarness,
                  public ::testing::WithParamInterface<Placement> {};

TEST_P(PlaceBall, ReadsTheTypedDistance) {
  const Placement& placement = GetParam();
  setDraws({0.0f, placement.draw});
  place(placement.typed);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(3), placement.distanceLine);
  EXPECT_EQ(ballColumn(), placement.ballColumn);
  EXPECT_EQ(trimmedRow(4), " Strokes 0");
}

INSTANTIATE_TEST_SUITE_P(
    Readings, PlaceBall,
    ::testing::Values(
        // 0, nothing or a word: at random, 1 to 40 feet, 1 raised to 2.
        Placement{"0", 0.5f, " You're On The Green 21 feet From The Pin", 19},
        Placement{"", 0.0f, " You're On The Green 2 feet From The Pin", 38},
        Placement{"", 0.03f, " You're On The Green 2 feet From The Pin", 38},
        Placement{"far", 0.99999f, " You're On The Green 40 feet From The Pin",
                  3},
        // Below 2 feet: 2 feet.
        Placement{"1", 0.5f, " You're On The Green 2 feet From The Pin", 38},
        Placement{"1.5", 0.5f, " You're On The Green 2 feet From The Pin", 38},
        Placement{"-7", 0.5f, " You're On The Green 2 feet From The Pin", 38},
        // Beyond 40 feet: 40, at column 3 like 39; 38 is at column 2.
        Placement{"100", 0.5f, " You're On The Green 40 feet From The Pin", 3},
        Placement{"39", 0.5f, " You're On The Green 39 feet From The Pin", 3},
        Placement{"38", 0.5f, " You're On The Green 38 feet From The Pin", 2},
        // A half foot is dropped on the near side.
        Placement{"12.5", 0.5f, " You're On The Green 12 feet From The Pin",
                  28},
        Placement{"7 feet", 0.5f, " You're On The Green 7 feet From The Pin",
                  33},
        // 2.6 + 0.4 is a hair under 3 when worked out exactly; in single
        // precision it would round up to 3.
        Placement{"2.6", 0.5f, " You're On The Green 2 feet From The Pin", 38},
        Placement{"39.6", 0.5f, " You're On The Green 39 feet From The Pin", 3},
        // r x 40 is 12.99999952...: the 13th foot, not the 14th.
        Placement{"0", 0.32499998807907104f,
                  " You're On The Green 13 feet From The Pin", 27}),
    ::golf::testing::ByNameOf());

TEST_F(PracticeHarness, OnlyARandomPlacementTakesADraw) {
  place("5");
  EXPECT_FALSE(run());
  EXPECT_EQ(random->drawn, 1);  // the fanfare's
  EXPECT_EQ(random->seeds, 2);  // the fanfare and the placement reseed
}

TEST_F(PracticeHarness, AsksForTheDistanceAndEchoesIt) {
  fake.typeText("12.5");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(3),
            " Enter the number of feet away from the hole that you want to "
            "place the ball");
  EXPECT_EQ(text(4, 1, 39), " or enter 0 for a random placement 12.5");
  EXPECT_EQ(trimmedRow(1), std::string(19, ' ') + " tolvek");
}

TEST_F(PracticeHarness, EscAtTheDistanceIsTypedInAsAnyCharacter) {
  // The distance is a line input, not a key wait: Esc asks nothing here,
  // it is echoed (the PC character set shows it as an arrow) and makes the
  // line no number, so the ball is placed at random.
  setDraws({0.0f, 0.5f});
  fake.typeText(
      "\x1b"
      "5");
  EXPECT_FALSE(run());
  EXPECT_EQ(text(4, 36, 2),
            "\x1b"
            "5");
  EXPECT_EQ(trimmedRow(25), "");
  WipingPlatform again;
  again.files["kavrin.cfg"] = "plany\r\n";
  Practice second{again};
  second.core.random =
      std::make_unique<ScriptedRandom>(std::vector<float>{0.0f, 0.5f});
  again.typeText(
      "\x1b"
      "5");
  again.type(keys::Enter);
  EXPECT_THROW(runPractice(second), ScriptExhausted);
  EXPECT_EQ(again.trimmedRow(3), " You're On The Green 21 feet From The Pin");
  EXPECT_EQ(again.samplesPlayed(), fanfare);
}

TEST_F(PracticeHarness, TheDistanceFillsTheRestOfItsRowAndNoMore) {
  // 45 cells from column 36 to 80; what is typed beyond them is dropped.
  fake.typeText("12" + std::string(58, '0'));
  fake.type(keys::Backspace);
  fake.typeText("95");
  EXPECT_FALSE(run());
  EXPECT_EQ(text(4, 36, 45), "12" + std::string(42, '0') + "9");
  EXPECT_EQ(trimmedRow(5), "");
  EXPECT_EQ(trimmedRow(1), std::string(19, ' ') + " tolvek");
}

TEST_F(PracticeHarness, AVeryLongDistanceKeepsTheTitle) {
  place("7" + std::string(2000, 'x'));
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(1), std::string(19, ' ') + " tolvek");
  EXPECT_EQ(trimmedRow(3), " You're On The Green 7 feet From The Pin");
}

TEST_F(PracticeHarness, DrawsThePracticePuttingScreen) {
  place("10");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(5), std::string(" Strike Space Bar To Putt ") +
                               std::string(7, ' ') +
                               " press any key when you are ready to putt");
  EXPECT_EQ(fake.rowText(23).substr(0, 39), std::string(39, '\xb0'));
  EXPECT_EQ(text(23, 40, 1), " ");
  EXPECT_EQ(text(23, 41, 38), std::string(38, '\xb0'));
  EXPECT_EQ(text(17, 40, 5), "\xdb\xb2\xb2\xb2\xb2");
  EXPECT_EQ(text(19, 40, 2), "\xdb ");
  EXPECT_EQ(ballColumn(), 30);
  // No par, no leave line, nothing on the rows the game uses.
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(trimmedRow(8), "");
  EXPECT_EQ(trimmedRow(9), "");
}

}  // namespace
}  // namespace golf::tolvek::testing
