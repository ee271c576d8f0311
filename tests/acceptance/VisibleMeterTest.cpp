// The visible meter as a player who cannot hear uses it: kavrin and tolvek
// started with KAVRIN_SHOW_METER=1 in a terminal with a spare row name each
// sample below the game while it plays and show nothing after; the game's
// cells are those of a run without the option, and in an 80 x 25 terminal
// the option changes nothing.
#include <optional>
#include <string>
#include <vector>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using namespace std::chrono_literals;

const std::string showMeter = "KAVRIN_SHOW_METER=1";

// The game's 25 rows with their colours, and the cursor.
std::vector<std::string> gameCells(Tmux& pane) {
  std::vector<std::string> rows = pane.rows(true);
  rows.resize(25);
  rows.push_back(pane.display("#{cursor_y},#{cursor_x},#{cursor_flag}"));
  return rows;
}

// The number of a note of `label` on the row below the game, if it shows
// one.
std::optional<int> noteBelow(Tmux& pane, const std::u32string& label) {
  const std::u32string head = pane.cells(26, 1, 9);
  if (head.substr(0, label.size()) != label || head[8] != U' ') {
    return std::nullopt;
  }
  int note = 0;
  for (char32_t c : head.substr(6, 2)) {
    if (c == U' ') continue;
    if (c < U'0' || c > U'9') return std::nullopt;
    note = note * 10 + static_cast<int>(c - U'0');
  }
  return note;
}

// Reads the row below the game while a meter sweeps until four readings
// in a row rise within the ladder (few enough that slow captures on a
// busy machine still find them in one sweep).
bool seesRisingNotes(Tmux& pane, const std::u32string& label, int low,
                     int high) {
  std::vector<int> run;
  return pane.waitFor(
      [&] {
        std::optional<int> note = noteBelow(pane, label);
        if (!note || *note < low || *note > high) return false;
        if (!run.empty() && *note == run.back()) return false;
        if (!run.empty() && *note < run.back()) run.clear();
        run.push_back(*note);
        return run.size() >= 4;
      },
      15s);
}

// Several installations driven through the same keys.
class SideBySide : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override {
    for (auto& run : runs_) {
      EXPECT_EQ(run->leak(), "") << "a child process's text reached the screen";
      for (const std::string& line : run->played()) {
        EXPECT_EQ(line.find('('), std::string::npos) << line;
      }
    }
  }
  Installation& add(int columns, int rows) {
    runs_.push_back(std::make_unique<Installation>(columns, rows));
    return *runs_.back();
  }
  // Sends `key` to every run until each shows `next` at `row`, `column`.
  void answerAll(const std::string& key, int row, int column,
                 const std::u32string& next) {
    for (auto& run : runs_) {
      Tmux& pane = run->pane();
      ASSERT_TRUE(pane.sendUntil({key}, [&] {
        return pane.cells(row, column, next.size()) == next;
      })) << pane.screen();
    }
  }
  std::vector<std::unique_ptr<Installation>> runs_;
};

TEST_F(SideBySide,
       TheTrialsSamplesAreNamedBelowTheGameAndTheCellsAreUnchanged) {
  // With the meter and a row for it, without the meter, with the meter
  // and no room for it.
  Installation& shown = add(80, 26);
  Installation& plain = add(80, 25);
  Installation& cramped = add(80, 25);
  shown.start("kavrin", showMeter);
  plain.start("kavrin");
  cramped.start("kavrin", showMeter);
  // Where the terminal did not grow when asked, the program says so before
  // its first screen, and a key plays on without the meter.
  ASSERT_TRUE(cramped.pane().waitForText("so the meter will not be drawn"))
      << cramped.pane().screen();
  EXPECT_EQ(shown.pane().screen().find("will not be drawn"), std::string::npos);
  cramped.pane().sendKeys({"Space"});
  auto expectSameCells = [&](const std::string& when) {
    const std::vector<std::string> cells = gameCells(plain.pane());
    EXPECT_EQ(gameCells(shown.pane()), cells) << when;
    EXPECT_EQ(gameCells(cramped.pane()), cells) << when;
    EXPECT_EQ(cramped.pane().rows().size(), 25u) << when;
  };
  for (auto& run : runs_) {
    ASSERT_TRUE(run->pane().waitForCells(12, 1, U" 3 = nusound"))
        << run->pane().screen();
  }
  EXPECT_EQ(shown.pane().row(26), "");
  expectSameCells("at the choice of player");

  // 1: the trial's four samples, each held while the screens are read.
  for (auto& run : runs_) run->holdSamples(true);
  for (auto& run : runs_) {
    ASSERT_TRUE(run->pane().sendUntil({"1"}, [&] {
      return run->heldSample().has_value();
    })) << run->pane().screen();
  }
  for (const std::string name : {"aha", "golf", "woods", "splash"}) {
    const std::string line = "wplay /q " + name + ".wav";
    for (auto& run : runs_) {
      ASSERT_TRUE(run->pane().waitFor([&] {
        return run->heldSample() == line;
      })) << "waiting for "
          << line;
    }
    EXPECT_TRUE(shown.pane().waitForRow(26, "sound: " + name))
        << shown.pane().screen();
    expectSameCells("while " + name + " plays");
    for (auto& run : runs_) run->releaseSample();
  }
  for (auto& run : runs_) {
    ASSERT_TRUE(
        run->pane().waitForCells(15, 1, U" Press y to use this sound player"))
        << run->pane().screen();
  }
  EXPECT_TRUE(shown.pane().waitForRow(26, "")) << shown.pane().screen();
  expectSameCells("at the question after the trial");
  for (auto& run : runs_) run->holdSamples(false);

  // y: the page; any key: the title and its samples.
  answerAll("y", 25, 5, U" Press any key");
  EXPECT_EQ(shown.pane().row(26), "");
  expectSameCells("at the page");
  shown.holdSamples(true);
  ASSERT_TRUE(shown.pane().sendUntil({"x"}, [&] {
    return shown.heldSample().has_value();
  })) << shown.pane().screen();
  EXPECT_EQ(shown.heldSample(), "wplay /q hit.wav");
  EXPECT_TRUE(shown.pane().waitForRow(26, "sound: hit"))
      << shown.pane().screen();
  shown.holdSamples(false);
  answerAll("x", 10, 22, U" Would You Like Instructions? <Y/N>");
  EXPECT_TRUE(shown.pane().waitForRow(26, "")) << shown.pane().screen();
  expectSameCells("at the title");

  // Esc and y: the farewell, named as it plays, and back at the shell.
  answerAll("Escape", 25, 1,
            U" Press y to exit game s to shell to dos or r to return to game");
  expectSameCells("at the exit menu");
  for (auto& run : runs_) run->pane().sendKeys({"y"});
  for (auto& run : runs_) {
    ASSERT_TRUE(run->waitForExit(0)) << run->pane().screen();
    expectTerminalSane(run->pane());
  }
}

TEST_F(SideBySide, TheStruckPuttIsNamedAndThenNothingIsShown) {
  Installation& shown = add(80, 26);
  shown.writeConfig("wplay /q\r\n");
  shown.start("tolvek", showMeter);
  Tmux& pane = shown.pane();
  ASSERT_TRUE(pane.waitForCells(4, 1, U" or enter 0 for a random placement"))
      << pane.screen();
  ASSERT_TRUE(shown.waitForSamples(3));
  EXPECT_TRUE(pane.waitForRow(26, "")) << pane.screen();
  pane.typeLine("2");
  ASSERT_TRUE(pane.waitForCells(5, 1, U" Strike Space Bar To Putt "))
      << pane.screen();
  EXPECT_EQ(pane.row(26), "");

  shown.holdSamples(true);
  pane.sendKeys({"Space"});
  ASSERT_TRUE(stopMeter(
      pane, [&] { return shown.heldSample().has_value(); },
      [] { return false; }))
      << pane.screen();
  EXPECT_EQ(shown.heldSample(), "wplay /q hitputt.wav");
  EXPECT_TRUE(pane.waitForRow(26, "sound: hitputt")) << pane.screen();
  shown.holdSamples(false);
  // The report, and the row below empty again.
  ASSERT_TRUE(pane.waitFor([&] {
    return pane.cells(7, 1, 11) == U" putt went " ||
           pane.cells(5, 1, 21) == U" You sank the putt in";
  })) << pane.screen();
  EXPECT_TRUE(pane.waitForRow(26, "")) << pane.screen();
}

// These two need the game to tell the platform each meter note; the
// sample names above need only the sample player.
TEST_F(SideBySide, ASwingInKavrinShowsItsNotesRisingThenNothing) {
  Installation& shown = add(80, 26);
  shown.writeConfig("wplay /q\r\n");
  shown.start("kavrin", showMeter);
  Tmux& pane = shown.pane();
  ASSERT_TRUE(playToTheFirstTee(pane)) << pane.screen();
  ASSERT_TRUE(answer(pane, "1", 16, 2, U" Choose I For Iron Or W For Wood"));
  ASSERT_TRUE(answer(pane, "w", 14, 10, U"1 WOOD"));

  EXPECT_TRUE(seesRisingNotes(pane, U"swing", 25, 75)) << pane.screen();
  const std::size_t before = shown.samples().size();
  stopMeter(
      pane, [&] { return shown.samples().size() > before; },
      [&] { return pane.cells(14, 4, 18) == U" Choose Your Club."; });
  EXPECT_TRUE(pane.waitForRow(26, "")) << pane.screen();
}

TEST_F(SideBySide, APuttInTolvekShowsItsNotesRisingThenNothing) {
  Installation& shown = add(80, 26);
  shown.writeConfig("wplay /q\r\n");
  shown.start("tolvek", showMeter);
  Tmux& pane = shown.pane();
  ASSERT_TRUE(pane.waitForCells(4, 1, U" or enter 0 for a random placement"))
      << pane.screen();
  pane.typeLine("30");
  ASSERT_TRUE(pane.waitForCells(5, 1, U" Strike Space Bar To Putt "))
      << pane.screen();
  pane.sendKeys({"Space"});
  EXPECT_TRUE(seesRisingNotes(pane, U"putt ", 0, 80)) << pane.screen();
  const std::size_t before = shown.samples().size();
  ASSERT_TRUE(stopMeter(
      pane, [&] { return shown.samples().size() > before; },
      [] { return false; }))
      << pane.screen();
  EXPECT_TRUE(pane.waitForRow(26, "")) << pane.screen();
}

}  // namespace
}  // namespace golf::acceptance
