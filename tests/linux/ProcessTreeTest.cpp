// The end of the command shell's session, against real processes: a job
// the shell had stopped is woken to take its hang-up, and a job left to
// the game when its shell went is reaped once it ends, not left a zombie.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/linux/processes/ProcessTree.h"
#include "support/ScratchDir.h"

namespace golf::testing {
namespace {

// The state letter of /proc/PID/stat ('R', 'S', 'T', 'Z', ...); '\0' once
// there is nothing of the process left.
char stateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '\0';
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size()
             ? '?'
             : line[close + 2];
}

bool within(int ms, const std::function<bool()>& condition) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (condition()) return true;
    timespec step{0, 10'000'000L};
    nanosleep(&step, nullptr);
  }
  return condition();
}

// Where the job's hang-up handler writes; set before the fork.
const char* heardPath = nullptr;

extern "C" void onHangUp(int) {
  const int fd = open(heardPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    (void)!write(fd, "hung up", 7);
    close(fd);
  }
  _exit(0);
}

enum class Shell { StaysUntilKilled, LeavesAtOnce };
enum class Job { StopsItself, Runs };

// A session as the command shell leads it: the leader (the shell) and a
// job in a process group of its own, the shell's child. Gives the shell's
// id (the session's) and puts the job's in `job`.
pid_t startSession(Shell shell, Job kind, pid_t& job) {
  int ids[2];
  if (pipe(ids) != 0) return -1;
  const pid_t leader = fork();
  if (leader == 0) {
    close(ids[0]);
    setsid();
    // A shell that outlives its own hang-up keeps the job's group from
    // being orphaned, so that only the session's end can wake the job.
    if (shell == Shell::StaysUntilKilled) signal(SIGHUP, SIG_IGN);
    const pid_t child = fork();
    if (child == 0) {
      setpgid(0, 0);
      signal(SIGHUP, kind == Job::StopsItself ? onHangUp : SIG_DFL);
      if (kind == Job::StopsItself) raise(SIGSTOP);
      for (;;) pause();
    }
    (void)!write(ids[1], &child, sizeof child);
    if (shell == Shell::LeavesAtOnce) _exit(0);
    for (;;) pause();
  }
  close(ids[1]);
  job = -1;
  if (read(ids[0], &job, sizeof job) != sizeof job) job = -1;
  close(ids[0]);
  return leader;
}

TEST(ShellSession, AStoppedJobIsWokenToTakeItsHangUp) {
  ScratchDir scratch("session");
  const std::string heard = (scratch.path() / "heard").string();
  heardPath = heard.c_str();
  pid_t job = -1;
  const pid_t shell =
      startSession(Shell::StaysUntilKilled, Job::StopsItself, job);
  ASSERT_GT(shell, 0);
  ASSERT_GT(job, 0);
  ASSERT_TRUE(within(5000, [&] { return stateOf(job) == 'T'; }))
      << stateOf(job);

  process_tree::endSession(shell, job, -1, shell, nullptr, 300);
  EXPECT_EQ(stateOf(shell), '\0') << "the shell is reaped";
  std::ifstream in(heard);
  std::string said((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(said, "hung up") << "the job was killed without its hang-up";
  if (stateOf(job) != '\0') kill(job, SIGKILL);
}

TEST(ShellSession, AJobLeftToTheGameIsReapedWhenItEnds) {
  // The game takes in its orphans (process_tree::becomeSubreaper); so does
  // this test, for as long as it runs.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  pid_t job = -1;
  const pid_t shell = startSession(Shell::LeavesAtOnce, Job::Runs, job);
  ASSERT_GT(shell, 0);
  ASSERT_GT(job, 0);
  int status = 0;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  ASSERT_TRUE(within(5000, [&] {
    std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos &&
           line.find(" " + std::to_string(getpid()) + " ", close) ==
               close + 3;  // its parent is now this process
  }));

  process_tree::endSession(shell, job, -1, 0, nullptr, 300);
  EXPECT_EQ(stateOf(job), '\0') << "left a zombie: " << stateOf(job);
  errno = 0;
  EXPECT_EQ(waitpid(job, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  if (stateOf(job) != '\0') kill(job, SIGKILL);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Every descendant is found in /proc whatever digit its id starts with: in
// a process namespace of its own, where ids start again from 1, the
// "game" (the namespace's first process) starts eleven children, ids 2 to
// 12, and all of them are ended when it ends its descendants. Skipped
// where no such namespace may be made.
TEST(ShellSession, EveryDescendantIsEndedWhateverItsIdStartsWith) {
  constexpr int cannotIsolate = 77;
  const pid_t outside = fork();
  ASSERT_GE(outside, 0);
  if (outside == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNS) != 0) {
      _exit(cannotIsolate);
    }
    const pid_t game = fork();
    if (game < 0) _exit(cannotIsolate);
    if (game == 0) {
      // Its own view of /proc, not shared back.
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("proc", "/proc", "proc", 0, nullptr) != 0) {
        _exit(cannotIsolate);
      }
      pid_t children[11];
      for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
          for (;;) pause();
        }
      }
      process_tree::endDescendants(300);
      int left = 0;
      for (const pid_t child : children) {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) ++left;
      }
      _exit(left);  // the others go with the namespace's first process
    }
    int status = 0;
    if (waitpid(game, &status, 0) != game || !WIFEXITED(status)) _exit(100);
    _exit(WEXITSTATUS(status));
  }
  int status = 0;
  ASSERT_EQ(waitpid(outside, &status, 0), outside);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == cannotIsolate) {
    GTEST_SKIP() << "no process namespace of its own here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "descendants left running";
}

}  // namespace
}  // namespace golf::testing
