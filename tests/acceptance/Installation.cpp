/*
 * Builds a scratch installation, drives a program in it through a tmux pane and checks what it
 * leaves behind. The test and the fake sound player share no memory, only files under the scratch
 * root: the player appends to a log, and two marker files make it pause and go on. The pane's
 * watcher records leaked child text during the test, and TearDown judges that record and the log
 * at the end. The free helpers below steer the pane through prompts and meters.
 */
#include "acceptance/Installation.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/Paths.h"

namespace golf::acceptance {

using golf::testing::binDir;
using golf::testing::shellQuoted;
using golf::testing::sourceDir;
using namespace std::chrono_literals;

// A file that cannot be opened reads as empty, so the log and the pid file can be polled before
// they exist.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed open also surfaces at the flush, because the stream stays in its failed state.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

bool showsChildText(const std::string& screen) {
  for (const char* text : {"RECORDER-NOISE", "wplay:", "not found"}) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return false;
}

namespace {

// Notes its name and arguments, says something on every output it has,
// and ends. The game must wait for it and must show none of its text.
// While `hold` is there it names itself in `held` and plays on until
// `held` is removed.
std::string recorderScript(const fs::path& log, const fs::path& busy,
                           const fs::path& hold, const fs::path& held) {
  // The empty loop leaves the last argument, the sample's file name, in `last`. Since mkdir fails
  // when the directory exists, it serves as the lock that reveals two players at once. The write
  // to /dev/tty reaches the terminal even when the game has redirected both outputs. The log line
  // is appended only at the end, so a logged sample is a finished one.
  return "#!/bin/sh\n"
         "line=\"$(basename \"$0\") $*\"\n"
         "for last; do :; done\n"
         "[ -f \"$last\" ] || line=\"$line (no such file here)\"\n"
         "mkdir " +
         shellQuoted(busy.string()) +
         " 2>/dev/null || line=\"$line (while another played)\"\n"
         "echo RECORDER-NOISE\n"
         "echo RECORDER-NOISE >&2\n"
         "echo RECORDER-NOISE 2>/dev/null >/dev/tty\n"
         "if [ -f " +
         shellQuoted(hold.string()) +
         " ]; then\n  printf '%s\\n' \"$line\" > " +
         shellQuoted(held.string()) + "\n  while [ -f " +
         shellQuoted(held.string()) +
         " ]; do sleep 0.02; done\nfi\n"
         "sleep 0.05\n"
         "printf '%s\\n' \"$line\" >> " +
         shellQuoted(log.string()) +
         "\n"
         "rmdir " +
         shellQuoted(busy.string()) +
         " 2>/dev/null\n"
         "exit 0\n";
}

}  // namespace

Installation::Installation(int columns, int rows)
    : root_("acceptance"),
      game_(root_.path() / "game"),
      bin_(root_.path() / "bin"),
      log_(root_.path() / "played.log"),
      pidFile_(root_.path() / "program.pid"),
      hold_(root_.path() / "hold"),
      held_(root_.path() / "held") {
  fs::create_directories(game_);
  fs::create_directories(bin_);
  const fs::path assets = fs::path(sourceDir()) / "assets";
  for (const std::string& name : sampleNames()) {
    fs::copy_file(assets / "samples" / (name + ".wav"),
                  game_ / (name + ".wav"));
  }
  fs::copy_file(assets / "kavrin.txt", game_ / "kavrin.txt");

  // One script serves all three player names: it logs the name it was called by, so the links show
  // up as themselves.
  writeFile(bin_ / "wplay",
            recorderScript(log_, root_.path() / "playing", hold_, held_));
  fs::permissions(bin_ / "wplay", fs::perms::owner_all);
  fs::create_symlink("wplay", bin_ / "plany");
  fs::create_symlink("wplay", bin_ / "nusound");

  // The scratch bin directory comes first in PATH so that its players win over installed ones. ENV
  // and PS1 are fixed so that no start-up file of the user's runs and the prompt waited for below
  // is known.
  pane_.emplace(columns, rows,
                "env PATH=" + shellQuoted(bin_.string()) +
                    ":\"$PATH\" ENV=/dev/null PS1='$ ' /bin/dash",
                game_.string());
  // Only the first leaking screen is kept. The callback holds `this`, which stays valid because
  // the class can be neither copied nor moved.
  pane_->watch([this](const std::string& screen) {
    if (leak_.empty() && showsChildText(screen)) leak_ = screen;
  });
  if (!pane_->waitForRow(1, "$")) {
    throw std::runtime_error("the shell in the pane did not start");
  }
}

void Installation::writeConfig(const std::string& bytes) {
  writeFile(game_ / "kavrin.cfg", bytes);
}

std::string Installation::config() const {
  return readFile(game_ / "kavrin.cfg");
}

void Installation::start(const std::string& program,
                         const std::string& variables) {
  // The programs look for their sound player beside themselves first, so
  // the built program runs from the directory of the recording player (a
  // link to the same file, or a copy across file systems).
  const fs::path installed = bin_ / program;
  // A later start of the same program in one test reuses the file already placed.
  if (!fs::exists(installed)) {
    const fs::path built = fs::path(binDir()) / program;
    std::error_code error;
    fs::create_hard_link(built, installed, error);
    if (error) fs::copy_file(built, installed);
  }
  // The shell writes its own process id and then replaces itself with exec, which keeps the id, so
  // the file names the program itself and a test can signal it.
  const std::string exec = "echo $$ > " + shellQuoted(pidFile_.string()) +
                           "; exec " +
                           (variables.empty() ? "" : "env " + variables + " ") +
                           shellQuoted(installed.string());
  pane_->sendText("sh -c " + shellQuoted(exec) + "; echo exit-status=$?");
  pane_->sendKeys({"Enter"});
}

std::string Installation::pid() const {
  std::string text = readFile(pidFile_);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool Installation::waitForExit(int status) {
  // The newlines on both sides keep status 1 from matching "exit-status=143", and keep the typed
  // command, which holds "exit-status=$?", from matching at all.
  const std::string shown = "\nexit-status=" + std::to_string(status) + "\n";
  return pane_->waitFor(
      [&] { return pane_->screen().find(shown) != std::string::npos; });
}

std::vector<std::string> Installation::played() const {
  std::vector<std::string> lines;
  std::istringstream in(readFile(log_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Installation::samples() const {
  std::vector<std::string> names;
  for (const std::string& line : played()) {
    // "wplay /q golf.wav" is cut after its last space to "golf.wav" and then to "golf". Without a
    // space, npos + 1 wraps to 0 and the whole line is taken.
    std::string name = line.substr(line.rfind(' ') + 1);
    if (name.ends_with(".wav")) name.resize(name.size() - 4);
    names.push_back(name);
  }
  return names;
}

bool Installation::waitForSamples(std::size_t count) {
  return pane_->waitFor([&] { return played().size() >= count; });
}

void Installation::holdSamples(bool hold) {
  if (hold) {
    writeFile(hold_, "hold\n");
  } else {
    // The hold goes first: were the held sample released before it, the next one could start,
    // still find the hold and stop too.
    fs::remove(hold_);
    releaseSample();
  }
}

std::optional<std::string> Installation::heldSample() const {
  if (!fs::exists(held_)) return std::nullopt;
  // The shell creates the file before printf fills it, so its existence alone does not mean that
  // the line is there.
  std::string line = readFile(held_);
  // Only once the player has written it whole.
  if (line.empty() || line.back() != '\n') return std::nullopt;
  line.pop_back();
  return line;
}

void Installation::releaseSample() {
  std::error_code ignored;
  fs::remove(held_, ignored);
}

void expectTerminalSane(Tmux& pane) {
  // tr puts each stty setting on a line of its own and grep -x matches whole lines, so "echo" does
  // not match "echoe". The unquoted substitution joins the hits with spaces again; a mode left off
  // would show as "-icanon" or "-echo".
  pane.sendText(
      "echo modes: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo "
      "-e -icanon -e -echo)");
  pane.sendKeys({"Enter"});
  EXPECT_TRUE(pane.waitForText("\nmodes: icanon echo\n")) << pane.screen();
  EXPECT_EQ(pane.display("#{alternate_on}"), "0");
  EXPECT_EQ(pane.display("#{cursor_flag}"), "1");
}

bool stopMeter(Tmux& pane, const std::function<bool()>& struck,
               const std::function<bool()>& voided) {
  // The cues before the meter take about 1.7 s.
  std::this_thread::sleep_for(2s);
  // A press that was dropped shows as neither outcome within 5 s and is followed by another. Eight
  // presses bound the wait to roughly 42 s with the pause above.
  for (int press = 0; press < 8; ++press) {
    pane.sendKeys({"Space"});
    pane.waitFor([&] { return struck() || voided(); }, 5s);
    // The sample of a struck ball is played before anything is redrawn.
    if (struck()) return true;
    if (voided()) return false;
  }
  return struck();
}

void AtTheTerminal::SetUp() {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  installation_.emplace();
}

void AtTheTerminal::TearDown() {
  // TearDown runs after a skipped SetUp too, and then there is no installation to check.
  if (!installation_) return;
  EXPECT_EQ(installation_->leak(), "")
      << "a child process's text reached the screen";
  // Each sample was found in the game directory and played to its end
  // before the next one began.
  for (const std::string& line : installation_->played()) {
    // The player adds a parenthesis only in its two complaints, a missing file and an overlap.
    EXPECT_EQ(line.find('('), std::string::npos) << line;
  }
  installation_.reset();
}

bool AtTheTerminal::answer(const std::string& key, int row, int column,
                           const std::u32string& next) {
  // The qualified name is needed because this member hides the free function.
  return acceptance::answer(pane(), key, row, column, next);
}

bool answer(Tmux& pane, const std::string& key, int row, int column,
            const std::u32string& next) {
  // The comparison covers exactly as many cells as `next` has characters, so its trailing spaces
  // must match too.
  return pane.sendUntil(
      {key}, [&] { return pane.cells(row, column, next.size()) == next; });
}

bool playToTheFirstTee(Tmux& pane) {
  if (!pane.waitForCells(10, 22, U" Would You Like Instructions? <Y/N>") ||
      !answer(pane, "n", 5, 20, U" What Is Your Name  ")) {
    return false;
  }
  // Name and handicap are typed just once, not through answer(), whose repeated keys would add
  // characters to the line being entered.
  pane.sendKeys({"A", "n", "n", "Enter"});
  if (!pane.waitForCells(7, 19, U" What Is Your Handicap  Ann    ? ")) {
    return false;
  }
  pane.sendKeys({"1", "0", "Enter"});
  // The chain stops at the first screen that does not appear, so no later key is sent to the wrong
  // prompt.
  return pane.waitForCells(14, 29, U" Pick One of the above:") &&
         answer(pane, "3", 10, 25, U" Please Pick A Course To Play ") &&
         answer(pane, "1", 2, 1, U"║    You Are At No. 1 Tee  ║") &&
         pane.waitForCells(14, 4, U" Choose Your Club.              ");
}

}  // namespace golf::acceptance
