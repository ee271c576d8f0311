// A new user's installation, one per test: a fresh game directory holding
// the samples and the page, a recording sound player beside the program,
// and a shell in an 80 x 25 UTF-8 tmux pane from which a program is started
// as the user would start it. Every wait polls the pane with a generous
// timeout, so a slow machine only makes the tests slower.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/Samples.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

namespace golf::acceptance {

namespace fs = std::filesystem;
using golf::testing::Tmux;

using golf::testing::sampleNames;
using golf::testing::ScratchDir;

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& bytes);

// What the screen of a child process would show: the recording player's
// noise, or a player's or the interpreter's complaint.
bool showsChildText(const std::string& screen);

class Installation {
 public:
  // The pane is 80 x 25 unless a test asks for a larger one.
  explicit Installation(int columns = 80, int rows = 25);
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  Tmux& pane() { return *pane_; }
  const fs::path& gameDir() const { return game_; }

  void writeConfig(const std::string& bytes);
  std::string config() const;  // the bytes of kavrin.cfg

  // Types the command that starts the built `program`, placed beside the
  // recording player, at the shell's prompt, with `variables`
  // ("NAME=value ...") in its environment; the shell prints the program's
  // exit status when it ends.
  void start(const std::string& program, const std::string& variables = "");
  std::string pid() const;
  bool waitForExit(int status);

  // What the recording player was asked to play, one command line each,
  // as "wplay /q golf.wav"; a line also says when the sample was not in
  // the player's working directory or another player was still playing.
  std::vector<std::string> played() const;
  // The same as sample names: "golf".
  std::vector<std::string> samples() const;
  bool waitForSamples(std::size_t count);

  // While held, each sample plays until the test lets it go: the player's
  // command line (as played() shows it) while one is held, else nothing.
  void holdSamples(bool hold);
  std::optional<std::string> heldSample() const;
  void releaseSample();

  // The first screen that showed a child's text, or empty.
  const std::string& leak() const { return leak_; }

 private:
  ScratchDir root_;
  fs::path game_, bin_, log_, pidFile_, hold_, held_;
  std::string leak_;
  std::optional<Tmux> pane_;
};

// The shell in the pane works as before the program: canonical input with
// echo, the normal screen, the cursor shown.
void expectTerminalSane(Tmux& pane);

// Stops a swing or putt meter whose cues have begun: a key once the cues
// are over, and again if a press fell into them (the meter's flush drops
// it). True once `struck` holds; false if `voided` holds first.
bool stopMeter(Tmux& pane, const std::function<bool()>& struck,
               const std::function<bool()>& voided);

// Sends `key` until the cells at `row`, `column` show `next`.
bool answer(Tmux& pane, const std::string& key, int row, int column,
            const std::u32string& next);

// From kavrin's instructions question to the first tee: no instructions,
// Ann with a handicap of 10, the course rated 65. True once the club
// prompt is shown.
bool playToTheFirstTee(Tmux& pane);

// A test with an installation of its own; skipped only without tmux.
class AtTheTerminal : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Installation& installation() { return *installation_; }
  Tmux& pane() { return installation_->pane(); }
  // Sends `key` until the cells at `row`, `column` show `next`.
  bool answer(const std::string& key, int row, int column,
              const std::u32string& next);

  std::optional<Installation> installation_;
};

#define EXPECT_SHOWN(row, column, text)                                  \
  EXPECT_TRUE(pane().waitForCells(row, column, text))                    \
      << "expected at row " << (row) << ", column " << (column) << ":\n" \
      << pane().screen()

#define ASSERT_SHOWN(row, column, text)                                  \
  ASSERT_TRUE(pane().waitForCells(row, column, text))                    \
      << "expected at row " << (row) << ", column " << (column) << ":\n" \
      << pane().screen()

}  // namespace golf::acceptance
