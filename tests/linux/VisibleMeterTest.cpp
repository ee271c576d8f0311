// The visible meter on a real terminal, driven in tmux with the probe
// program: the notes as they are heard and the samples' names in the spare
// row below the game or the spare columns beside it, nothing once the
// meter has stopped, nothing without room or without the option, and the
// game's cells exactly those of a run without it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Tmux.h"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#define SKIP_WITHOUT_TMUX() \
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed"

const std::string glyphRow = "GLYPHS: ╔═╗║╚╝☻♣°»░▒▓█";

// A directory for the probe's sample command: it marks that it has started
// and plays on while the file "hold" is there.
class SampleControl {
 public:
  SampleControl() {
    std::string pattern =
        (fs::temp_directory_path() / "golf-meter-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
  }
  ~SampleControl() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  SampleControl(const SampleControl&) = delete;
  SampleControl& operator=(const SampleControl&) = delete;

  // The command line a probe plays its sample with; `who` names the probe.
  std::string line(const std::string& who) const {
    return "touch " + shellQuoted((dir_ / ("started-" + who)).string()) +
           "; while [ -f " + shellQuoted((dir_ / "hold").string()) +
           " ]; do sleep 0.02; done";
  }
  void hold() { std::ofstream(dir_ / "hold") << "hold\n"; }
  void release() { fs::remove(dir_ / "hold"); }
  bool started(const std::string& who) const {
    return fs::exists(dir_ / ("started-" + who));
  }

 private:
  fs::path dir_;
};

// The probe's meter mode, with the visible meter asked for or not.
std::string meterProbe(const SampleControl& samples, const std::string& who,
                       std::optional<std::string> showMeter) {
  std::string command = "env TERM=tmux-256color ";
  if (showMeter) command += "KAVRIN_SHOW_METER=" + *showMeter + " ";
  return command + shellQuoted(probePath()) + " meter " +
         shellQuoted(samples.line(who));
}

void waitForProbe(Tmux& tmux) {
  ASSERT_TRUE(tmux.waitForRow(1, glyphRow)) << tmux.screen();
}

// The game's 25 rows with their colours, and where the cursor is.
std::vector<std::string> gameCells(Tmux& tmux) {
  std::vector<std::string> rows = tmux.rows(true);
  rows.resize(25);
  rows.push_back(tmux.display("#{cursor_y},#{cursor_x},#{cursor_flag}"));
  return rows;
}

// The number of a note of `label` read off the row below the game, or
// nothing when the row shows none. (Its bar may be caught half redrawn.)
std::optional<int> noteBelow(Tmux& tmux, const std::u32string& label) {
  const std::u32string row = tmux.cells(26, 1, 9);
  if (row.substr(0, label.size()) != label || row[8] != U' ') {
    return std::nullopt;
  }
  int note = 0;
  for (char32_t c : row.substr(6, 2)) {
    if (c == U' ') continue;
    if (c < U'0' || c > U'9') return std::nullopt;
    note = note * 10 + static_cast<int>(c - U'0');
  }
  return note;
}

// Reads the row below the game while a ladder plays until the probe
// reports where it stopped; the notes seen, in order.
std::vector<int> watchLadder(Tmux& tmux, const std::u32string& label,
                             std::optional<int> stopAbove = {}) {
  std::vector<int> seen;
  EXPECT_TRUE(tmux.waitForRow(13, "playing")) << tmux.screen();
  auto stopped = [&] { return tmux.row(13).starts_with("stopped at"); };
  auto until = std::chrono::steady_clock::now() + 30s;
  while (!stopped() && std::chrono::steady_clock::now() < until) {
    std::optional<int> note = noteBelow(tmux, label);
    if (note && (seen.empty() || seen.back() != *note)) seen.push_back(*note);
    if (stopAbove && note && *note > *stopAbove) tmux.sendText("x");
  }
  return seen;
}

void expectRising(const std::vector<int>& seen, int low, int high) {
  ASSERT_GE(seen.size(), 4u) << "too few notes seen";
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GE(seen[i], low);
    EXPECT_LE(seen[i], high);
    if (i > 0) {
      EXPECT_GT(seen[i], seen[i - 1]) << "at reading " << i;
    }
  }
}

TEST(VisibleMeter, TheRowBelowShowsEachNoteRisingAndNothingOnceStopped) {
  SKIP_WITHOUT_TMUX();
  SampleControl samples;
  Tmux tmux(80, 26, meterProbe(samples, "a", "1"));
  waitForProbe(tmux);
  EXPECT_EQ(tmux.row(26), "");

  // The swing ladder plays to its end.
  tmux.sendText("m");
  std::vector<int> seen = watchLadder(tmux, U"swing");
  EXPECT_EQ(tmux.row(13), "stopped at 75");
  expectRising(seen, 25, 75);
  EXPECT_TRUE(tmux.waitForRow(26, "")) << tmux.screen();

  // The putt ladder, stopped by a key.
  tmux.sendText("p");
  seen = watchLadder(tmux, U"putt ", 12);
  ASSERT_TRUE(tmux.row(13).starts_with("stopped at ")) << tmux.screen();
  const int stoppedAt = std::stoi(tmux.row(13).substr(11));
  EXPECT_LT(stoppedAt, 80);
  expectRising(seen, 0, stoppedAt);
  EXPECT_TRUE(tmux.waitForRow(26, "")) << tmux.screen();
  tmux.sendText("q");
}

TEST(VisibleMeter, TheSampleIsNamedWhileItPlays) {
  SKIP_WITHOUT_TMUX();
  SampleControl samples;
  Tmux tmux(80, 26, meterProbe(samples, "a", "1"));
  waitForProbe(tmux);
  samples.hold();
  tmux.sendText("s");
  ASSERT_TRUE(tmux.waitFor([&] { return samples.started("a"); }));
  EXPECT_TRUE(tmux.waitForRow(26, "sound: splash")) << tmux.screen();
  samples.release();
  EXPECT_TRUE(tmux.waitForRow(13, "played")) << tmux.screen();
  EXPECT_EQ(tmux.row(26), "");
}

TEST(VisibleMeter, ANoteHeardLaterAppearsWhenHeardWithoutAKey) {
  SKIP_WITHOUT_TMUX();
  SampleControl samples;
  Tmux tmux(80, 26, meterProbe(samples, "a", "1"));
  waitForProbe(tmux);
  // The probe tells the meter of a note heard 3 s after the call, then
  // waits for a key without a deadline.
  tmux.sendText("l");
  ASSERT_TRUE(tmux.waitForRow(13, "late note queued")) << tmux.screen();
  const auto queued = std::chrono::steady_clock::now();
  const std::string early = tmux.row(26);
  const bool earlyInTime = std::chrono::steady_clock::now() - queued < 2s;
  ASSERT_TRUE(
      tmux.waitFor([&] { return tmux.row(26).starts_with("swing 50"); }, 20s))
      << tmux.screen();
  const auto shown = std::chrono::steady_clock::now() - queued;
  // 1 + 25 x 70 / 50 of the bar's 71 cells.
  EXPECT_EQ(tmux.cells(26, 1, 80),
            U"swing 50 " + std::u32string(36, U'█') + std::u32string(35, U'░'));
  if (earlyInTime) {
    EXPECT_EQ(early, "");
  }
  EXPECT_GT(shown, 1500ms);
  EXPECT_EQ(tmux.row(14), "turn 1");  // no key was read meanwhile
}

TEST(VisibleMeter, TheGameCellsAreThoseOfARunWithoutIt) {
  SKIP_WITHOUT_TMUX();
  SampleControl samples;
  // With the meter and a row for it; without it (also a value other than
  // 1) and the same row free; with it and no room.
  Tmux shown(80, 26, meterProbe(samples, "shown", "1"));
  Tmux plain(80, 26, meterProbe(samples, "plain", std::nullopt));
  Tmux zero(80, 26, meterProbe(samples, "zero", "0"));
  Tmux cramped(80, 25, meterProbe(samples, "cramped", "1"));
  std::vector<Tmux*> all{&shown, &plain, &zero, &cramped};
  // Without room the program says so first; a key plays on without it.
  ASSERT_TRUE(cramped.waitForText("so the meter will not be drawn"))
      << cramped.screen();
  cramped.sendText("x");
  for (Tmux* pane : all) waitForProbe(*pane);

  auto expectSameCells = [&](const char* when) {
    const std::vector<std::string> cells = gameCells(plain);
    for (Tmux* pane : {&shown, &zero, &cramped}) {
      EXPECT_EQ(gameCells(*pane), cells) << when;
    }
    EXPECT_EQ(plain.row(26), "") << when;
    EXPECT_EQ(zero.row(26), "") << when;
    EXPECT_EQ(cramped.rows().size(), 25u) << when;
  };
  expectSameCells("at the start");

  // During a sample, and after it.
  samples.hold();
  for (Tmux* pane : all) pane->sendText("s");
  for (const char* who : {"shown", "plain", "zero", "cramped"}) {
    ASSERT_TRUE(shown.waitFor([&] { return samples.started(who); })) << who;
  }
  ASSERT_TRUE(shown.waitForRow(26, "sound: splash")) << shown.screen();
  expectSameCells("while the sample plays");
  samples.release();
  for (Tmux* pane : all) ASSERT_TRUE(pane->waitForRow(13, "played"));
  EXPECT_TRUE(shown.waitForRow(26, ""));
  expectSameCells("after the sample");

  // During a swing ladder, and after it.
  for (Tmux* pane : all) pane->sendText("m");
  ASSERT_TRUE(shown.waitFor([&] { return shown.row(26).starts_with("swing"); }))
      << shown.screen();
  EXPECT_EQ(plain.row(26), "");
  EXPECT_EQ(zero.row(26), "");
  for (Tmux* pane : all) ASSERT_TRUE(pane->waitForRow(13, "stopped at 75"));
  EXPECT_TRUE(shown.waitForRow(26, ""));
  expectSameCells("after the ladder");

  // A note heard later.
  for (Tmux* pane : all) pane->sendText("l");
  ASSERT_TRUE(
      shown.waitFor([&] { return shown.row(26).starts_with("swing 50"); }, 20s))
      << shown.screen();
  for (Tmux* pane : all) ASSERT_TRUE(pane->waitForRow(14, "turn 3"));
  expectSameCells("with a note shown");
}

TEST(VisibleMeter, TenSpareColumnsShowItBesideTheGameAndNineDoNot) {
  SKIP_WITHOUT_TMUX();
  SampleControl samples;
  Tmux wide(90, 25, meterProbe(samples, "wide", "1"));
  Tmux narrow(89, 25, meterProbe(samples, "narrow", "1"));
  waitForProbe(wide);
  ASSERT_TRUE(narrow.waitForText("so the meter will not be drawn"))
      << narrow.screen();
  narrow.sendText("x");
  waitForProbe(narrow);
  auto besideBlank = [](Tmux& pane, int columns) {
    for (int r = 1; r <= 25; ++r) {
      if (pane.cells(r, 81, static_cast<std::size_t>(columns)) !=
          std::u32string(static_cast<std::size_t>(columns), U' ')) {
        return false;
      }
    }
    return true;
  };

  samples.hold();
  wide.sendText("s");
  narrow.sendText("s");
  ASSERT_TRUE(wide.waitForCells(1, 82, U"sound    ")) << wide.screen();
  EXPECT_EQ(wide.cells(2, 82, 9), U"splash   ");
  ASSERT_TRUE(wide.waitFor([&] { return samples.started("narrow"); }));
  samples.release();
  ASSERT_TRUE(wide.waitForRow(13, "played"));
  EXPECT_TRUE(wide.waitFor([&] { return besideBlank(wide, 10); }))
      << wide.screen();

  // The swing: label, number and a bar that grows from the bottom.
  wide.sendText("l");
  ASSERT_TRUE(wide.waitForCells(2, 82, U"   50    ", 20s)) << wide.screen();
  EXPECT_EQ(wide.cells(1, 81, 10), U" swing    ");
  EXPECT_EQ(wide.cells(14, 85, 3), U"░░░");
  EXPECT_EQ(wide.cells(15, 85, 3), U"███");
  EXPECT_EQ(wide.cells(25, 85, 3), U"███");
  EXPECT_EQ(wide.cells(25, 80, 1), U"#");  // the game's last cell
  wide.sendText("m");
  ASSERT_TRUE(wide.waitForRow(13, "stopped at 75"));
  EXPECT_TRUE(wide.waitFor([&] { return besideBlank(wide, 10); }))
      << wide.screen();

  narrow.sendText("l");
  narrow.sendText("m");
  ASSERT_TRUE(narrow.waitForRow(13, "stopped at 75"));
  EXPECT_TRUE(besideBlank(narrow, 9)) << narrow.screen();
}

TEST(VisibleMeter, FollowsTheTerminalAsItIsResized) {
  SKIP_WITHOUT_TMUX();
  SampleControl samples;
  Tmux tmux(80, 26, meterProbe(samples, "a", "1"));
  waitForProbe(tmux);
  tmux.sendText("l");
  ASSERT_TRUE(
      tmux.waitFor([&] { return tmux.row(26).starts_with("swing 50"); }, 20s))
      << tmux.screen();
  const std::vector<std::string> before = gameCells(tmux);

  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor([&] { return tmux.rows().size() == 25u; }));
  EXPECT_TRUE(tmux.waitForRow(1, glyphRow)) << tmux.screen();
  EXPECT_TRUE(tmux.waitFor([&] { return gameCells(tmux) == before; }))
      << tmux.screen();

  tmux.resize(95, 25);
  EXPECT_TRUE(tmux.waitForCells(1, 82, U"swing")) << tmux.screen();
  EXPECT_EQ(tmux.cells(2, 82, 5), U"   50");

  tmux.resize(80, 30);
  EXPECT_TRUE(tmux.waitFor([&] {
    return tmux.row(26).starts_with("swing 50");
  })) << tmux.screen();
  EXPECT_EQ(tmux.row(27), "");
  EXPECT_TRUE(tmux.waitFor([&] { return gameCells(tmux) == before; }))
      << tmux.screen();
}

}  // namespace
}  // namespace golf::testing
