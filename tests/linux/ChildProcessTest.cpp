// The children the game starts, as real processes: a sound player that
// will not end on SIGTERM does not outlive the game, and the longest
// command the configuration file may hold still starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "core/SamplePlayer.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/processes/ChildProcess.h"
#include "platform/linux/processes/SignalGuard.h"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;

void sleepMs(int ms) {
  timespec step{ms / 1000, (ms % 1000) * 1'000'000L};
  nanosleep(&step, nullptr);
}

// Reaps `pid` if it ends within `ms`: its wait status, or -1.
int waitFor(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    sleepMs(10);
  }
  return -1;
}

struct DeafPlayerCase {
  std::string name;
  // A player that ignores SIGTERM and writes its pid to $PIDFILE.
  std::string line;
};
void PrintTo(const DeafPlayerCase& row, std::ostream* out) { *out << row.name; }

class DeafPlayer : public ::testing::TestWithParam<DeafPlayerCase> {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "golf-child-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    // Orphans of the game come to this process, to be waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  void TearDown() override {
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// The game ended by SIGTERM while a sample plays: its player, which
// ignores SIGTERM, is killed after the grace instead of playing on alone.
TEST_P(DeafPlayer, IsKilledWhenTheGameIsEnded) {
  const std::string pidFile = (dir_ / "player.pid").string();
  pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    signal_guard::install();
    ChildCommand child;
    child.program = "/bin/sh";
    child.arguments = {"/bin/sh", "-c", GetParam().line};
    child.environment = childEnvironment({"PIDFILE=" + pidFile});
    child.background = true;
    runChild(child);
    _exit(0);
  }
  pid_t player = 0;
  for (int waited = 0; waited < 10000 && player == 0; waited += 10) {
    std::ifstream in(pidFile);
    std::string text;
    if (std::getline(in, text) && !text.empty()) player = std::stoi(text);
    if (player == 0) sleepMs(10);
  }
  ASSERT_GT(player, 0) << "the player did not start";
  // The game has its child's group once posix_spawn has returned.
  sleepMs(200);
  ASSERT_EQ(kill(game, SIGTERM), 0);

  int gameStatus = waitFor(game, 10000);
  EXPECT_TRUE(WIFSIGNALED(gameStatus) && WTERMSIG(gameStatus) == SIGTERM)
      << "game status " << gameStatus;
  // The game reaps its player as it ends; one that it left would come to
  // this process, the subreaper, and be reaped here.
  int playerStatus = -1;
  bool gone = false;
  for (int waited = 0; waited <= 5000 && !gone; waited += 10) {
    if (waitpid(player, &playerStatus, WNOHANG) == player) break;
    gone = kill(player, 0) != 0 && errno == ESRCH;
    if (!gone) sleepMs(10);
  }
  if (!gone && playerStatus == -1) {
    kill(player, SIGKILL);
    waitpid(player, nullptr, 0);
    FAIL() << "the player outlived the game";
  }
  if (!gone) {
    EXPECT_TRUE(WIFSIGNALED(playerStatus) && WTERMSIG(playerStatus) == SIGKILL)
        << "player status " << playerStatus;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Players, DeafPlayer,
    ::testing::Values(
        // The interpreter becomes the player.
        DeafPlayerCase{"RunInPlaceOfTheInterpreter",
                       "trap '' TERM; echo $$ > \"$PIDFILE.new\"; "
                       "mv \"$PIDFILE.new\" \"$PIDFILE\"; exec sleep 30"},
        // The interpreter waits for the player, both deaf to SIGTERM.
        DeafPlayerCase{"StartedByTheInterpreter",
                       "trap '' TERM; sleep 30 & echo $! > \"$PIDFILE.new\"; "
                       "mv \"$PIDFILE.new\" \"$PIDFILE\"; wait"}),
    [](const auto& row) { return row.param.name; });

// A player that ends on SIGTERM is given it first, to end in its own way.
TEST(ChildGroup, IsAskedToEndBeforeItIsKilled) {
  std::string pattern =
      (fs::temp_directory_path() / "golf-group-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const std::string said = (dir / "said").string();
  const std::string ready = (dir / "ready").string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setpgid(0, 0);
    const std::string script = "trap 'echo asked > " + said +
                               "; exit 0' TERM; sleep 30 & : > " + ready +
                               "; wait";
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  for (int waited = 0; waited < 10000 && !fs::exists(ready); waited += 10) {
    sleepMs(10);
  }
  ASSERT_TRUE(fs::exists(ready));
  endChildGroup(pid);
  // The leader has been reaped (what is left of the group may be a zombie
  // that this machine's init has not reaped yet).
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  std::ifstream in(said);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "asked");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// A game started by a program that ignores SIGCHLD inherits that: its
// children are reaped by the kernel as they end, and the wait for one,
// which then has no status to take, ends all the same, with the child
// having run to its end.
TEST(ChildWait, EndsWhenTheKernelReapsTheChild) {
  std::string pattern =
      (fs::temp_directory_path() / "golf-reaped-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const std::string out = (dir / "ran").string();
  struct sigaction ignored {
  }, before{};
  ignored.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignored, &before);
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "background" : "foreground");
    ChildCommand child;
    child.program = "/bin/sh";
    child.arguments = {"sh", "-c", "sleep 0.05; echo ran > " + out};
    child.environment = childEnvironment({});
    child.background = background;
    EXPECT_EQ(runChild(child), 0);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "ran");
    fs::remove(out);
  }
  sigaction(SIGCHLD, &before, nullptr);
  std::error_code kept;
  fs::remove_all(dir, kept);
}

// The longest command kavrin.cfg may hold, with the longest sample name,
// is a command line the interpreter is still handed.
TEST(LongestCommand, StartsThroughTheInterpreter) {
  std::string pattern =
      (fs::temp_directory_path() / "golf-long-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const std::string out = (dir / "ran").string();
  const std::string head = "echo ran > " + out + "; : ";
  const std::size_t longest =
      longestCommandLine - sampleCommandLine("", "sinkputt").size();
  const std::string command = head + std::string(longest - head.size(), 'x');
  LinuxPlatformOptions options;
  options.terminal = false;
  options.audio = false;
  LinuxPlatform platform(options);
  EXPECT_NO_THROW(platform.runCommand(sampleCommandLine(command, "sinkputt"),
                                      CommandMode::Background));
  std::ifstream in(out);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "ran");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace golf::testing
