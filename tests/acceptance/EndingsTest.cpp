// A program ended by SIGTERM while it waits at a prompt gives the user's
// terminal back as it found it, whichever program and whichever prompt.
#include <signal.h>

#include <ostream>
#include <string>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

struct Waiting {
  const char* name;
  const char* program;
  bool configured;  // kavrin.cfg is there
  int row, column;
  const char32_t* prompt;
};
// Test names and failure messages show the case's name.
void PrintTo(const Waiting& w, std::ostream* out) { *out << w.name; }

class Terminated : public AtTheTerminal,
                   public ::testing::WithParamInterface<Waiting> {};

TEST_P(Terminated, AtAPromptTheTerminalIsSaneAfterwards) {
  const Waiting& w = GetParam();
  if (w.configured) installation().writeConfig("wplay /q\r\n");
  installation().start(w.program);
  ASSERT_SHOWN(w.row, w.column, std::u32string(w.prompt));
  const std::string pid = installation().pid();
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(golf::testing::runProgram({"kill", "-TERM", pid}).status, 0);
  EXPECT_TRUE(installation().waitForExit(128 + SIGTERM)) << pane().screen();
  expectTerminalSane(pane());
  // Nothing of the program is left on the user's screen.
  const std::u32string prompt(w.prompt);
  const std::string text(prompt.begin(), prompt.end());  // all ASCII
  EXPECT_EQ(pane().screen().find(text), std::string::npos) << pane().screen();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Terminated,
    ::testing::Values(Waiting{"KavrinChoosingAPlayer", "kavrin", false, 12, 1,
                              U" 3 = nusound"},
                      Waiting{"KavrinAskingForInstructions", "kavrin", true, 10,
                              22, U" Would You Like Instructions? <Y/N>"},
                      Waiting{"TolvekChoosingAPlayer", "tolvek", false, 12, 1,
                              U" 3 = nusound"},
                      Waiting{"TolvekReadingTheDistance", "tolvek", true, 4, 1,
                              U" or enter 0 for a random placement"},
                      Waiting{"MurzelChoosingAPlayer", "murzel", false, 12, 1,
                              U" 3 = nusound"},
                      Waiting{"MurzelChoosingAClub", "murzel", true, 14, 4,
                              U" Choose Your Club."}),
    [](const auto& waiting) { return std::string(waiting.param.name); });

}  // namespace
}  // namespace golf::acceptance
