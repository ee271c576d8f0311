// One sound-player choice serves the three programs: made in the range
// on its first start, it takes the putting practice and the game straight
// to their first screens.
#include <string>
#include <vector>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using SharedChoice = AtTheTerminal;

// Clears the shell's screen, so that the next program's exit status is the
// only one on it.
void clearShell(Tmux& pane) {
  pane.typeLine("clear");
  ASSERT_TRUE(pane.waitFor([&] {
    return pane.screen().find("exit-status=") == std::string::npos;
  })) << pane.screen();
}

TEST_F(SharedChoice, MadeInTheRangeItServesThePracticeAndTheGame) {
  installation().start("murzel");
  EXPECT_SHOWN(1, 23, U" murzel");
  // No kavrin.cfg: the choice below the title.
  ASSERT_SHOWN(12, 1, U" 3 = nusound");
  EXPECT_SHOWN(8, 1,
               U" Please press the number of the sound player program to try");
  EXPECT_SHOWN(10, 1, U" 1 = wplay");
  EXPECT_SHOWN(11, 1, U" 2 = plany");
  ASSERT_TRUE(answer("3", 15, 1, U" Press y to use this sound player"))
      << pane().screen();
  EXPECT_EQ(installation().played(),
            (std::vector<std::string>{
                "nusound /v:10 aha.wav", "nusound /v:10 golf.wav",
                "nusound /v:10 woods.wav", "nusound /v:10 splash.wav"}));
  // The range takes an upper-case Y as well.
  ASSERT_TRUE(answer("Y", 20, 1, U" This Is Your Bag Of Clubs: "))
      << pane().screen();
  EXPECT_EQ(installation().config(), "nusound /v:10\r\n");
  ASSERT_TRUE(
      answer("Escape", 25, 1, U"Do you want to exit the program Y or N"))
      << pane().screen();
  pane().sendKeys({"y"});
  ASSERT_TRUE(installation().waitForExit(0)) << pane().screen();
  clearShell(pane());

  // tolvek: straight from its title to the placement.
  const std::size_t beforePractice = installation().played().size();
  installation().start("tolvek");
  EXPECT_SHOWN(1, 20, U" tolvek");
  ASSERT_SHOWN(4, 1, U" or enter 0 for a random placement");
  EXPECT_EQ(pane().row(8), "");  // no choice on the way
  ASSERT_TRUE(installation().waitForSamples(beforePractice + 3));
  for (std::size_t i = beforePractice; i < installation().played().size();
       ++i) {
    EXPECT_TRUE(installation().played()[i].starts_with("nusound /v:10 "))
        << installation().played()[i];
  }
  // The distance is a line input (Esc there is just a character): place a
  // ball, then leave from the putting screen.
  pane().sendText("2");
  pane().sendKeys({"Enter"});
  ASSERT_SHOWN(5, 1, U" Strike Space Bar To Putt ");
  ASSERT_TRUE(
      answer("Escape", 25, 1, U" do you want to leave the program Y or N"))
      << pane().screen();
  pane().sendKeys({"y"});
  ASSERT_TRUE(installation().waitForExit(0)) << pane().screen();
  clearShell(pane());

  // kavrin: straight to its title and the instructions question.
  installation().start("kavrin");
  ASSERT_SHOWN(10, 22, U" Would You Like Instructions? <Y/N>");
  EXPECT_SHOWN(2, 22, U" kavrin");
  ASSERT_TRUE(answer("Escape", 25, 1, U" Press y to exit game s to shell"))
      << pane().screen();
  pane().sendKeys({"y"});
  ASSERT_TRUE(installation().waitForExit(0)) << pane().screen();
  EXPECT_EQ(installation().config(), "nusound /v:10\r\n");
  expectTerminalSane(pane());
}

}  // namespace
}  // namespace golf::acceptance
