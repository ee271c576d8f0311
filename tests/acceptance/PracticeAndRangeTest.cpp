// tolvek and murzel as a player uses them: a ball placed and putted until
// it drops, a drive on the range, and each program left by its own key.
#include <algorithm>
#include <string>
#include <vector>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using Samples = std::vector<std::string>;

std::u32string repeated(char32_t c, std::size_t n) {
  return std::u32string(n, c);
}

std::u32string number(int n) {
  const std::string text = std::to_string(n);
  return std::u32string(text.begin(), text.end());
}

Samples tail(const Samples& all, std::size_t from) {
  return Samples(
      all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
      all.end());
}

void expectFanfare(const Samples& samples) {
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[0], "hit");
  EXPECT_EQ(samples[1], "golf");
  EXPECT_TRUE(samples[2] == "splash" || samples[2] == "woods" ||
              samples[2] == "glass")
      << samples[2];
}

using Practice = AtTheTerminal;

TEST_F(Practice, ABallPlacedTwoFeetAwayIsPuttedUntilItDrops) {
  installation().start("tolvek");
  EXPECT_SHOWN(1, 1, repeated(U' ', 19) + U" tolvek");

  // No kavrin.cfg: the choice of player, below the title.
  ASSERT_SHOWN(12, 1, U" 3 = nusound");
  EXPECT_EQ(pane().cells(8, 1, 60),
            U" Please press the number of the sound player program to try ");
  ASSERT_TRUE(answer("2", 15, 1, U" Press y to use this sound player"))
      << pane().screen();
  EXPECT_EQ(installation().played(),
            (Samples{"plany aha.wav", "plany golf.wav", "plany woods.wav",
                     "plany splash.wav"}));

  // y: the choice is kept, the fanfare plays and the placement is asked.
  ASSERT_TRUE(answer("y", 4, 1, U" or enter 0 for a random placement"))
      << pane().screen();
  EXPECT_EQ(installation().config(), "plany\r\n");
  EXPECT_SHOWN(3, 1,
               U" Enter the number of feet away from the hole that you want "
               U"to place the ball");
  EXPECT_EQ(pane().row(2), "");
  EXPECT_EQ(pane().row(8), "");  // the choice is erased
  EXPECT_EQ(pane().row(15), "");
  ASSERT_TRUE(installation().waitForSamples(7));
  expectFanfare(tail(installation().samples(), 4));
  // The typed distance is echoed at row 4, column 36.
  EXPECT_TRUE(pane().waitFor(
      [&] { return pane().display("#{cursor_y},#{cursor_x}") == "3,35"; }));
  pane().sendText("2");
  EXPECT_SHOWN(4, 36, U"2");
  pane().sendKeys({"Enter"});

  // The putting screen: the ball two feet left of the hole.
  ASSERT_SHOWN(3, 1, U" You're On The Green 2 feet From The Pin ");
  EXPECT_SHOWN(4, 1, U" Strokes 0 ");
  EXPECT_SHOWN(5, 1, U" Strike Space Bar To Putt ");
  EXPECT_SHOWN(5, 34, U" press any key when you are ready to putt");
  EXPECT_EQ(pane().cells(23, 1, 78),
            repeated(U'░', 39) + U" " + repeated(U'░', 38));
  EXPECT_EQ(pane().cells(22, 37, 3), U" ☻ ");
  EXPECT_EQ(pane().cells(17, 40, 5), U"█▓▓▓▓");
  EXPECT_EQ(pane().cells(18, 40, 5), U"█▓▓▓▓");
  for (int r = 19; r <= 22; ++r) {
    EXPECT_EQ(pane().cells(r, 40, 1), U"█") << "row " << r;
  }

  // Putts until the ball drops; the fifth always does.
  int putts = 0;
  bool sank = false;
  const std::u32string sankText = U" You sank the putt in";
  while (!sank && putts < 6) {
    ASSERT_SHOWN(4, 1, U" Strokes " + number(putts) + U" ");
    const std::size_t before = installation().samples().size();
    pane().sendKeys({"Space"});  // ready: the cues and the meter follow
    ASSERT_TRUE(stopMeter(
        pane(), [&] { return installation().samples().size() > before; },
        [] { return false; }))
        << pane().screen();
    EXPECT_EQ(installation().samples()[before], "hitputt");
    ++putts;
    ASSERT_TRUE(pane().waitFor([&] {
      return pane().cells(5, 1, sankText.size()) == sankText ||
             pane().cells(4, 1, 11) == U" Strokes " + number(putts) + U" ";
    })) << pane().screen();
    sank = pane().cells(5, 1, sankText.size()) == sankText;
    if (!sank) {
      EXPECT_SHOWN(7, 1, U" putt went ");
    }
  }
  ASSERT_TRUE(sank) << pane().screen();
  EXPECT_LE(putts, 5);
  EXPECT_SHOWN(5, 1,
               sankText + U" " + number(putts) + U" stroke" +
                   (putts > 1 ? U"s" : U"") + U" ");
  EXPECT_SHOWN(7, 1, U" Press e to exit or any other key to continue");
  EXPECT_EQ(pane().cells(23, 40, 1), U"☻");  // in the hole
  EXPECT_EQ(pane().row(3), "");
  Samples sinking = tail(installation().samples(), 7);
  Samples expected(static_cast<std::size_t>(putts), "hitputt");
  expected.push_back("sinkputt");
  expected.push_back("woohoo");
  EXPECT_EQ(sinking, expected);

  // e: the fanfare again, and back at the shell.
  const std::size_t before = installation().samples().size();
  pane().sendKeys({"e"});
  ASSERT_TRUE(installation().waitForExit(0)) << pane().screen();
  expectFanfare(tail(installation().samples(), before));
  EXPECT_EQ(pane().screen().find("tolvek\n"), std::string::npos)
      << pane().screen();
  expectTerminalSane(pane());
}

using Range = AtTheTerminal;

TEST_F(Range, ADriveWithTheOneWoodIsReportedAndTheRangeIsLeft) {
  installation().writeConfig("wplay /q\r\n");
  installation().start("murzel");
  EXPECT_SHOWN(1, 1, repeated(U' ', 22) + U" murzel");

  // kavrin.cfg is there: the greeting and straight to the bag.
  ASSERT_SHOWN(20, 1, U" This Is Your Bag Of Clubs: ");
  EXPECT_SHOWN(21, 1, U"    Woods 1 thru 4 300 to 250 Yards ");
  EXPECT_SHOWN(22, 1, U"    Irons 1 thru 9 250 to   0 Yards ");
  EXPECT_SHOWN(23, 1, U"    Pitching Wedge 100 to   0 Yards ");
  EXPECT_SHOWN(14, 4, U" Choose Your Club.              ");
  EXPECT_SHOWN(15, 5, U"1-9 For Irons, 1-4 For Woods,");
  EXPECT_SHOWN(16, 5, U"Or PW For Pitching Wedge.");
  EXPECT_EQ(pane().row(25), "");
  ASSERT_TRUE(installation().waitForSamples(3));
  expectFanfare(installation().samples());
  for (const std::string& line : installation().played()) {
    EXPECT_TRUE(line.starts_with("wplay /q ")) << line;
  }

  // 1 and w, then the swing; a void one brings the prompt back.
  bool struck = false;
  std::size_t before = 0;
  for (int attempt = 0; attempt < 4 && !struck; ++attempt) {
    ASSERT_SHOWN(14, 4, U" Choose Your Club.");
    ASSERT_TRUE(answer("1", 16, 2, U" Choose I For Iron Or W For Wood"))
        << pane().screen();
    EXPECT_SHOWN(14, 10, U"1");
    ASSERT_TRUE(answer("w", 14, 10, U"1 WOOD")) << pane().screen();
    before = installation().samples().size();
    struck = stopMeter(
        pane(), [&] { return installation().samples().size() > before; },
        [&] { return pane().cells(14, 4, 18) == U" Choose Your Club."; });
  }
  ASSERT_TRUE(struck) << pane().screen();
  ASSERT_SHOWN(5, 1, U" Press e to exit or any other key to continue");
  const std::string shot = pane().row(3);
  ASSERT_TRUE(shot.starts_with(" Your shot went ") && shot.ends_with(" yards"))
      << shot;
  const int yards = std::stoi(shot.substr(16));
  Samples drive = tail(installation().samples(), before);
  ASSERT_FALSE(drive.empty());
  EXPECT_EQ(drive[0], "golf");
  // A great swing (0.96 of full power or more) is also cheered, and the
  // driver carries 291 to 311 yards at full power.
  if (drive.size() == 2) {
    EXPECT_EQ(drive[1], "fh");
    EXPECT_GE(yards, 279);
  } else {
    EXPECT_EQ(drive.size(), 1u);
    EXPECT_LE(yards, 292);
  }
  EXPECT_GE(yards, 0);
  EXPECT_LE(yards, 311);

  // e: the greeting again, and back at the shell.
  before = installation().samples().size();
  pane().sendKeys({"e"});
  ASSERT_TRUE(installation().waitForExit(0)) << pane().screen();
  expectFanfare(tail(installation().samples(), before));
  EXPECT_EQ(installation().config(), "wplay /q\r\n");
  expectTerminalSane(pane());
}

}  // namespace
}  // namespace golf::acceptance
