// kavrin in a real terminal, as the bare program: started in an empty
// directory (no samples, no kavrin.txt, no launcher) inside a detached
// tmux pane of 80 x 25, driven with send-keys and read back with
// capture-pane. The walk from the title to the first tee is the
// acceptance suite's; here are what the bare program does of its own.
// Every wait polls the pane with a generous timeout, so a slow machine
// only makes the test slower.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "support/Paths.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

namespace golf::kavrin {
namespace {

using golf::testing::ScratchDir;
using golf::testing::Tmux;

// A key typed in the instant between a prompt's text and its wait is
// dropped by the wait's type-ahead flush, as on the original: type it
// again while the screen it leads to has not come.
void answer(Tmux& pane, const std::string& key, int row, int column,
            const std::u32string& next) {
  pane.sendUntil({key},
                 [&] { return pane.cells(row, column, next.size()) == next; });
}

#define EXPECT_SHOWN(pane, row, column, text)               \
  EXPECT_TRUE((pane).waitForCells(row, column, text))       \
      << "row " << (row) << ", column " << (column) << "\n" \
      << (pane).screen()

std::string kavrinProgram() { return golf::testing::binDir() + "/kavrin"; }

TEST(KavrinInATerminal, InAnEmptyDirectoryTheChoiceLeadsStraightToTheTitle) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(std::filesystem::exists(kavrinProgram())) << "kavrin not built";
  const ScratchDir directory("kavrin-empty");
  {
    Tmux pane(80, 25, golf::testing::shellQuoted(kavrinProgram()),
              directory.path());
    EXPECT_SHOWN(
        pane, 8, 1,
        U" Please press the number of the sound player program to try");
    EXPECT_SHOWN(pane, 10, 1, U" 1 = wplay");
    EXPECT_SHOWN(pane, 11, 1, U" 2 = plany");
    EXPECT_SHOWN(pane, 12, 1, U" 3 = nusound");

    answer(pane, "2", 15, 1, U" Press y to use this sound player");
    EXPECT_SHOWN(pane, 15, 1, U" Press y to use this sound player");
    // Without kavrin.txt there is no page: the title follows the choice.
    answer(pane, "y", 10, 22, U" Would You Like Instructions? <Y/N>");
    EXPECT_SHOWN(pane, 10, 22, U" Would You Like Instructions? <Y/N>");
    EXPECT_SHOWN(pane, 1, 1, U"┌──");
    EXPECT_SHOWN(pane, 1, 79, U"─┐");
    EXPECT_SHOWN(pane, 2, 1, U"│                     kavrin");
    EXPECT_SHOWN(pane, 23, 1, U"└──");
    EXPECT_SHOWN(pane, 22, 80, U"│");
    EXPECT_EQ(pane.row(25).find("Press any key"), std::string::npos);
  }
  std::ifstream config(directory.path() / "kavrin.cfg", std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(config), {}};
  EXPECT_EQ(content, "plany\r\n");
}

TEST(KavrinInATerminal, AnF10SentWithTheAnswerDoesNotOpenTheLeaveQuestion) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(std::filesystem::exists(kavrinProgram())) << "kavrin not built";
  const ScratchDir directory("kavrin-f10");
  std::ofstream(directory.path() / "kavrin.cfg", std::ios::binary)
      << "plany\r\n";
  Tmux pane(80, 25, golf::testing::shellQuoted(kavrinProgram()),
            directory.path());
  bool questionSeen = false;
  pane.watch([&](const std::string& screen) {
    if (screen.find("Do You Wish To Leave") != std::string::npos) {
      questionSeen = true;
    }
  });
  EXPECT_SHOWN(pane, 10, 22, U" Would You Like Instructions? <Y/N>");
  // Both keys in one write: the F10 is in the terminal's queue, or
  // already read, when the game arms its leave key.
  const std::u32string name = U" What Is Your Name  ";
  pane.sendUntil({"n", "F10"},
                 [&] { return pane.cells(5, 20, name.size()) == name; });
  EXPECT_SHOWN(pane, 5, 20, U" What Is Your Name  ");
  pane.sendKeys({"B", "o", "b", "Enter"});
  EXPECT_SHOWN(pane, 7, 19, U" What Is Your Handicap  Bob    ? ");
  EXPECT_FALSE(questionSeen) << pane.screen();
}

}  // namespace
}  // namespace golf::kavrin
