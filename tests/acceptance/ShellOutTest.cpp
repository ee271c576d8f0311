// kavrin's exit menu, s: the command shell on the game's own screen. The
// message stands on row 1 while the shell waits below it, what a command
// printed is still there after exit, and the game goes on drawing over it.
#include <string>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

class ShellOut : public AtTheTerminal {
 protected:
  void toTheFirstTee() {
    installation().writeConfig("wplay /q\r\n");
    installation().start("kavrin");
    ASSERT_TRUE(playToTheFirstTee(pane())) << pane().screen();
  }
};

TEST_F(ShellOut, TheShellRunsBelowTheMessageAndWhatItLeftStays) {
  ASSERT_NO_FATAL_FAILURE(toTheFirstTee());
  ASSERT_TRUE(
      answer("Escape", 25, 1,
             U" Press y to exit game s to shell to dos or r to return to game"))
      << pane().screen();
  pane().sendKeys({"s"});
  // The shell's prompt names the game's directory, so the rows its lines
  // take depend on that path's length: they are counted from it.
  const std::size_t prompt = installation().gameDir().string().size() + 1;
  // A line of exactly 80 characters leaves the cursor on its last column:
  // it takes one row, not two.
  const auto rows = [](std::size_t characters) {
    return static_cast<int>((characters + 79) / 80);
  };
  const std::string echo = "echo shell-said-this";
  const int said = 4 + rows(prompt + echo.size());
  // The game's screen, cleared, with the message; the shell from row 3.
  ASSERT_TRUE(pane().waitForRow(3, "Type exit to return to the golf game."))
      << pane().screen();
  EXPECT_EQ(pane().row(1), " O K shelling to dos");
  EXPECT_EQ(pane().row(2), "");
  EXPECT_EQ(pane().display("#{alternate_on}"), "1");
  for (int r = 4 + rows(prompt); r <= 25; ++r) {
    EXPECT_EQ(pane().row(r), "") << "row " << r;
  }

  pane().sendText(echo);
  pane().sendKeys({"Enter"});
  ASSERT_TRUE(pane().waitForRow(said, "shell-said-this")) << pane().screen();
  pane().sendText("exit");
  pane().sendKeys({"Enter"});

  // Back in the game, nothing redrawn: the shell's lines are still there,
  // row 25 blank (the return message written and wiped) until the game next
  // draws, and the club prompt's key wait goes on.
  ASSERT_TRUE(pane().waitForRow(said + 2 + rows(prompt + 4), "exit"))
      << pane().screen();
  ASSERT_TRUE(
      answer("Escape", 25, 1,
             U" Press y to exit game s to shell to dos or r to return to game"))
      << pane().screen();
  EXPECT_EQ(pane().row(1), " O K shelling to dos");
  EXPECT_EQ(pane().row(3), "Type exit to return to the golf game.");
  EXPECT_EQ(pane().row(said), "shell-said-this");
  EXPECT_EQ(pane().screen().find("returning"), std::string::npos)
      << pane().screen();
  // r: the menu's row gives way to the status line, drawn over the blanks.
  pane().sendKeys({"r"});
  ASSERT_SHOWN(25, 22, U"Strike <F10> To Leave This Game");
  EXPECT_EQ(pane().row(said), "shell-said-this");
  ASSERT_TRUE(
      answer("Escape", 25, 1,
             U" Press y to exit game s to shell to dos or r to return to game"))
      << pane().screen();
  pane().sendKeys({"y"});
  EXPECT_TRUE(installation().waitForExit(0)) << pane().screen();
  expectTerminalSane(pane());
}

}  // namespace
}  // namespace golf::acceptance
