// The manual pages and the README of the package against the programs of
// the package, run from the unpacked tree: the exit statuses the pages list
// are the ones the programs end with, and the keys they describe do what
// they say where they say it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "package/Extracted.h"
#include "support/Tmux.h"

namespace golf::package {
namespace {

using testing::quoted;
using testing::readFile;
using testing::runShell;
using testing::Tmux;
using testing::writeFile;

// The statuses an EXIT STATUS section lists: its tagged paragraphs.
std::set<std::string> listedStatuses(const std::string& page) {
  std::set<std::string> statuses;
  std::istringstream in(section(page, "EXIT STATUS"));
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, std::regex("^ {7}([0-9]+( \\+ n)?)( |$)"))) {
      statuses.insert(m[1]);
    }
  }
  return statuses;
}

// The unpacked package, started by a new user with a sound device that
// takes anything (so that no notice comes first) and, when asked, a sound
// player already chosen.
class FromThePackage : public Extracted {
 protected:
  void SetUp() override {
    Extracted::SetUp();
    if (HasFatalFailure()) return;
    writeFile(home_.path() / "alsa.conf", "pcm.!default { type null }\n");
  }
  fs::path gameDir() const { return home_.path() / "data" / "kavrin"; }
  void chooseThePlayer() {
    fs::create_directories(gameDir());
    writeFile(gameDir() / "kavrin.cfg", "wplay /q\r\n");
  }
  std::string environment(const std::string& data = "") const {
    return "env -u KAVRIN_SHOW_METER HOME=" + quoted(home_.path().string()) +
           " XDG_DATA_HOME=" +
           quoted(data.empty() ? (home_.path() / "data").string() : data) +
           " ALSA_CONFIG_PATH=" +
           quoted((home_.path() / "alsa.conf").string()) + " ";
  }
  std::string launcher(const std::string& name) const {
    return quoted((usr() / "games" / name).string());
  }
  // A shell in an 80x25 pane that starts `line` and then prints its status.
  Tmux& start(const std::string& line) {
    pane_.emplace(80, 25, environment() + "ENV=/dev/null PS1='$ ' /bin/dash");
    EXPECT_TRUE(pane_->waitForRow(1, "$"));
    pane_->sendText(line + "; echo exit-status=$?");
    pane_->sendKeys({"Enter"});
    return *pane_;
  }
  // The status the pane's shell printed, or -1.
  int shownStatus() {
    std::smatch m;
    if (!pane_->waitForText("\nexit-status=")) return -1;
    const std::string now = pane_->screen();
    if (!std::regex_search(now, m, std::regex("\nexit-status=([0-9]+)\n"))) {
      return -1;
    }
    return std::stoi(m[1]);
  }
  // Sends `key` until the question shows at `row`, `column`, answers y
  // and gives the status the program ended with (-1 when it did not ask).
  int leaveWith(const std::string& key, int row, int column,
                const std::u32string& question) {
    Tmux& pane = *pane_;
    if (!pane.sendUntil({key}, [&] {
          return pane.cells(row, column, question.size()) == question;
        })) {
      return -1;
    }
    pane.sendKeys({"y"});
    return shownStatus();
  }
  // A process that `pid` started (the pane's shell starts the launcher,
  // which starts the program).
  std::string childOf(const std::string& pid) {
    const auto run = runShell("ps -o pid= --ppid " + pid);
    std::istringstream in(run.out);
    std::string child;
    in >> child;
    return child;
  }
  std::optional<Tmux> pane_;
};

TEST_F(FromThePackage, ExitStatusesAreTheOnesTheManualPagesList) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  std::set<std::string> seen;
  auto saw = [&](int status) {
    seen.insert(status >= 128 ? "128 + n" : std::to_string(status));
  };

  // Left as the player leaves it: Esc, then y.
  chooseThePlayer();
  {
    Tmux& pane = start(launcher("murzel"));
    ASSERT_TRUE(pane.waitForCells(14, 4, U" Choose Your Club."))
        << pane.screen();
    const int status =
        leaveWith("Escape", 25, 1, U"Do you want to exit the program Y or N");
    EXPECT_EQ(status, 0) << pane.screen();
    saw(status);
  }
  // Ended by a signal while it waits for a key.
  {
    Tmux& pane = start(launcher("murzel"));
    ASSERT_TRUE(pane.waitForCells(14, 4, U" Choose Your Club."))
        << pane.screen();
    const std::string program = childOf(childOf(pane.display("#{pane_pid}")));
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(runShell("kill -TERM " + program).status, 0);
    const int status = shownStatus();
    EXPECT_EQ(status, 128 + SIGTERM) << pane.screen();
    saw(status);
  }
  // Could not start: no terminal, or no game directory.
  {
    const auto run = runShell(environment() + launcher("tolvek"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("tolvek: "), std::string::npos) << run.err;
    saw(run.status);
    writeFile(home_.path() / "in-the-way", "");
    const auto blocked =
        runShell(environment((home_.path() / "in-the-way").string()) +
                 launcher("kavrin"));
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("kavrin: the game directory could not be "
                               "prepared"),
              std::string::npos)
        << blocked.err;
  }
  // A wrong option.
  {
    const auto run = runShell(environment() + launcher("kavrin") + " --bogus");
    EXPECT_EQ(run.status, 2);
    saw(run.status);
  }

  for (const std::string page : {"kavrin", "tolvek", "murzel"}) {
    EXPECT_EQ(listedStatuses(rendered(man6() / (page + ".6.gz"))), seen)
        << page;
  }
}

// A package unpacked anywhere is not where man looks: its launcher names
// its own pages by their paths, and man shows them so.
TEST_F(FromThePackage, AnUnpackedLauncherNamesItsOwnManualPages) {
  for (const std::string name : {"kavrin", "tolvek", "murzel", "kavrin-play"}) {
    const std::string page = name == "kavrin-play" ? "kavrin" : name;
    const auto help = runShell(environment() + launcher(name) + " --help");
    EXPECT_EQ(help.status, 0) << name;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        help.out, m, std::regex("\nSee the manual page: (man -l .*)\n")))
        << help.out;
    EXPECT_NE(m[1].str().find(page + ".6.gz"), std::string::npos) << m[1];
    EXPECT_TRUE(
        m[1].str() == "man -l " + (man6() / (page + ".6.gz")).string() ||
        m[1].str() == "man -l " + quoted((man6() / (page + ".6.gz")).string()))
        << m[1];
    const auto shown =
        runShell("MANWIDTH=80 MANPAGER=cat PAGER=cat " + m[1].str());
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("NAME\n       " + page), std::string::npos)
        << shown.out.substr(0, 200);
  }
}

// F10 is not armed at kavrin's title: there it is an ordinary key, and the
// texts say so; from the player set-up on it asks whether to leave.
TEST_F(FromThePackage, KavrinsF10IsAnOrdinaryKeyAtTheTitleAsTheTextsSay) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string keys =
      flat(section(rendered(man6() / "kavrin.6.gz"), "KEYS"));
  EXPECT_NE(keys.find("F10 Leaves the game at any moment from the player "
                      "set-up on, after asking. At the title, its instructions "
                      "and the sound-player choice it is an ordinary key"),
            std::string::npos)
      << keys;
  const std::string readme =
      readFile(usr() / "share" / "doc" / "kavrin" / "README.md");
  EXPECT_NE(readme.find("- F10 leaves the game at any moment from the player "
                        "set-up on (the game\n  asks first). At the title, its "
                        "instructions question and the\n  sound-player choice "
                        "it is an ordinary key"),
            std::string::npos);

  chooseThePlayer();
  Tmux& pane = start(launcher("kavrin"));
  ASSERT_TRUE(pane.waitForCells(10, 22, U" Would You Like Instructions? <Y/N>"))
      << pane.screen();
  pane.sendKeys({"F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(pane.row(25), "") << pane.screen();
  EXPECT_EQ(pane.screen().find("Leave"), std::string::npos) << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"n"}, [&] {
    return pane.cells(5, 20, 20) == U" What Is Your Name  ";
  })) << pane.screen();
  EXPECT_EQ(leaveWith("F10", 25, 20, U" Do You Wish To Leave This Game? <Y/N>"),
            0)
      << pane.screen();
}

// At tolvek's first prompt the distance is typed: Esc is typed in there,
// as the manual says, and asks whether to leave at the putting screen.
TEST_F(FromThePackage, TolveksEscIsTypedInAtTheDistanceAsTheManualSays) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string keys =
      flat(section(rendered(man6() / "tolvek.6.gz"), "KEYS"));
  EXPECT_NE(keys.find("While the distance is typed, Backspace deletes and "
                      "every other key is typed in: Esc shows as ←"),
            std::string::npos)
      << keys;
  EXPECT_NE(keys.find("Esc At the putting screen and after a sunk ball, asks "
                      "whether to leave"),
            std::string::npos)
      << keys;

  chooseThePlayer();
  Tmux& pane = start(launcher("tolvek"));
  ASSERT_TRUE(pane.waitForCells(4, 1, U" or enter 0 for a random placement"))
      << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"Escape"}, [&] {
    return pane.cells(4, 36, 1) == U"←";
  })) << pane.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane.row(25), "") << pane.screen();
  pane.sendKeys({"BSpace", "9", "Enter"});
  ASSERT_TRUE(pane.waitForCells(3, 1, U" You're On The Green 9 feet"))
      << pane.screen();
  EXPECT_EQ(
      leaveWith("Escape", 25, 1, U" do you want to leave the program Y or N"),
      0)
      << pane.screen();
}

}  // namespace
}  // namespace golf::package
