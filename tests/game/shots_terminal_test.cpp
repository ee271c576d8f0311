// kavrin in a real terminal: the built program started in an empty
// directory inside a detached tmux pane of 80 x 25, driven with send-keys
// and read back with capture-pane, from the sound-player choice to the
// first tee. Every wait polls the pane with a generous timeout, so a slow
// machine only makes the test slower.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "support/Paths.h"
#include "support/Tmux.h"

namespace golf::kavrin {
namespace {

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

TEST(KavrinInATerminal, FromAnEmptyDirectoryToTheFirstTee) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string program = golf::testing::binDir() + "/kavrin";
  ASSERT_TRUE(std::filesystem::exists(program)) << program << " not built";

  char pattern[] = "/tmp/kavrin-empty-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory = pattern;
  {
    Tmux pane(80, 25, golf::testing::shellQuoted(program), directory);
    EXPECT_SHOWN(
        pane, 8, 1,
        U" Please press the number of the sound player program to try");
    EXPECT_SHOWN(pane, 10, 1, U" 1 = wplay");
    EXPECT_SHOWN(pane, 11, 1, U" 2 = plany");
    EXPECT_SHOWN(pane, 12, 1, U" 3 = nusound");

    answer(pane, "2", 15, 1, U" Press y to use this sound player");
    EXPECT_SHOWN(pane, 15, 1, U" Press y to use this sound player");
    answer(pane, "y", 10, 22, U" Would You Like Instructions? <Y/N>");
    EXPECT_SHOWN(pane, 10, 22, U" Would You Like Instructions? <Y/N>");
    EXPECT_SHOWN(pane, 1, 1, U"┌──");
    EXPECT_SHOWN(pane, 1, 79, U"─┐");
    EXPECT_SHOWN(pane, 2, 1, U"│                     kavrin");
    EXPECT_SHOWN(pane, 23, 1, U"└──");
    EXPECT_SHOWN(pane, 22, 80, U"│");

    answer(pane, "n", 5, 20, U" What Is Your Name  ");
    EXPECT_SHOWN(pane, 5, 20, U" What Is Your Name  ");
    EXPECT_SHOWN(pane, 23, 18, U"***** Enter Your Name And Strike Enter *****");
    pane.sendKeys({"B", "o", "b", "Enter"});
    EXPECT_SHOWN(pane, 7, 19, U" What Is Your Handicap  Bob    ? ");
    pane.sendKeys({"1", "2", "Enter"});
    EXPECT_SHOWN(pane, 6, 19, U" Difficulties At Golf Include The Following:");
    EXPECT_SHOWN(pane, 7, 29, U"0 = HOOK");
    EXPECT_SHOWN(pane, 8, 30, U"1 = SLICE");
    EXPECT_SHOWN(pane, 14, 29, U" Pick One of the above:");
    answer(pane, "3", 10, 25, U" Please Pick A Course To Play ");
    EXPECT_SHOWN(pane, 10, 25, U" Please Pick A Course To Play ");
    EXPECT_SHOWN(pane, 12, 15,
                 U" 1 Amateur Green Grass Country Club     <Rating 65> ");
    answer(pane, "1", 2, 1, U"║    You Are At No. 1 Tee  ║");
    EXPECT_SHOWN(pane, 1, 1, U"╔══════════════════════════╗");
    EXPECT_SHOWN(pane, 2, 1, U"║    You Are At No. 1 Tee  ║");
    EXPECT_SHOWN(pane, 3, 1, U"║     Distance 501 Yards   ║");
    EXPECT_SHOWN(pane, 4, 1, U"║         Par 5            ║");
    EXPECT_SHOWN(pane, 5, 1, U"╚══════════════════════════╝");
    EXPECT_SHOWN(pane, 7, 1, U"On Your Left Is Deep Rough");
    EXPECT_SHOWN(pane, 8, 1, U"On Your Right Is Trees");
    EXPECT_SHOWN(pane, 1, 41, U"┌─────");
    EXPECT_SHOWN(pane, 23, 41, U"└─────────────────┘°└─────────────────┘");
    EXPECT_SHOWN(pane, 22, 59, U"├─┤");
    EXPECT_SHOWN(pane, 8, 58, U"▓▓▓▓▓");
    EXPECT_SHOWN(pane, 14, 4, U" Choose Your Club.");
    EXPECT_SHOWN(pane, 15, 5, U"1-9 For Irons, 1-4 For Woods,");
    EXPECT_SHOWN(pane, 16, 5, U"Or PW For Pitching Wedge.");
    EXPECT_SHOWN(pane, 20, 1, U" Bob     This Is Your Bag Of Clubs: ");
    EXPECT_SHOWN(pane, 21, 5, U"Woods 1 thru 4 300 to 250 Yards ");
    EXPECT_SHOWN(pane, 22, 5, U"Irons 1 thru 9 250 to   0 Yards ");
    EXPECT_SHOWN(pane, 23, 5, U"Pitching Wedge 100 to   0 Yards ");
    EXPECT_SHOWN(pane, 25, 25, U" Strike <F10> To Leave This Game ");
  }
  std::ifstream config(directory / "kavrin.cfg", std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(config), {}};
  EXPECT_EQ(content, "plany\r\n");
  std::filesystem::remove_all(directory);
}

TEST(KavrinInATerminal, AnF10SentWithTheAnswerDoesNotOpenTheLeaveQuestion) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string program = golf::testing::binDir() + "/kavrin";
  ASSERT_TRUE(std::filesystem::exists(program)) << program << " not built";

  char pattern[] = "/tmp/kavrin-f10-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory = pattern;
  std::ofstream(directory / "kavrin.cfg", std::ios::binary) << "plany\r\n";
  {
    Tmux pane(80, 25, golf::testing::shellQuoted(program), directory);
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
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace golf::kavrin
