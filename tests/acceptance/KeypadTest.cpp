// The numeric keypad as a player uses it in kavrin's set-up: its keys type
// the digits and Enter printed on them, in the application mode the
// game's terminal keeps the keypad in.
#include <string>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using Keypad = AtTheTerminal;

TEST_F(Keypad, TypesTheHandicapAndPicksTheCourse) {
  installation().writeConfig("wplay /q\r\n");
  installation().start("kavrin");
  ASSERT_SHOWN(10, 22, U" Would You Like Instructions? <Y/N>");
  ASSERT_TRUE(answer("n", 5, 20, U" What Is Your Name  ")) << pane().screen();
  pane().sendKeys({"A", "n", "n", "Enter"});
  ASSERT_SHOWN(7, 19, U" What Is Your Handicap  Ann    ? ");
  // The keypad sends its application-mode sequences, not digits.
  ASSERT_EQ(pane().display("#{keypad_flag}"), "1");
  pane().sendKeys({"KP1", "KP0"});
  // Typed where the game's cursor stands, as the digits' own keys would.
  EXPECT_SHOWN(23, 16, U"10*** Enter Your Handicap");
  pane().sendKeys({"KPEnter"});
  ASSERT_SHOWN(14, 29, U" Pick One of the above:");
  ASSERT_TRUE(answer("KP3", 10, 25, U" Please Pick A Course To Play "))
      << pane().screen();
  ASSERT_TRUE(answer("KP1", 2, 1, U"║    You Are At No. 1 Tee  ║"))
      << pane().screen();
  // Nothing of a sequence was taken for Esc: no exit menu came up.
  EXPECT_SHOWN(14, 4, U" Choose Your Club.              ");
  EXPECT_EQ(pane().screen().find("Press y to exit game"), std::string::npos)
      << pane().screen();
}

}  // namespace
}  // namespace golf::acceptance
