#include "platform/linux/processes/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/linux/processes/ProcessTree.h"
#include "platform/linux/processes/SignalGuard.h"

extern char** environ;

namespace golf {
namespace {

constexpr const char* defaultPath = "/usr/local/bin:/usr/bin:/bin";

std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Restores the parent's handling of Ctrl-C and Ctrl-\ when it goes.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction oldInt_ {
  }, oldQuit_{};
};

// `strings` as the null-ended array of C strings that spawn takes; valid
// while `strings` is.
std::vector<char*> argumentPointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings)
    out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Without a process descriptor the child's end is looked for this often.
constexpr int exitPollMs = 50;

// Until `pid` (a child) has ended and been reaped; the orphans that end
// meanwhile (a helper that a player detached) are reaped as they end.
void waitReapingOrphans(pid_t pid) {
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) != 0) {
      if (errno == EINTR) continue;
      break;  // not ours to wait for after all
    }
    if (info.si_pid == pid) break;
    pollfd fds[2] = {{pidFd, POLLIN, 0},
                     {signal_guard::childWakeFd(), POLLIN, 0}};
    poll(fds, 2, pidFd >= 0 ? -1 : exitPollMs);
    if (fds[1].revents & POLLIN) signal_guard::reapEndedOrphans();
  }
  if (pidFd >= 0) close(pidFd);
}

}  // namespace

std::string executableDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> childEnvironment(
    const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  std::string path;
  bool havePath = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string text(*entry);
    std::string name = nameOf(text);
    if (name == "PATH") {
      path = text.substr(5);
      havePath = true;
      continue;
    }
    bool replaced = false;
    for (const std::string& e : extra) replaced = replaced || nameOf(e) == name;
    if (!replaced) out.push_back(std::move(text));
  }
  for (const std::string& e : extra) out.push_back(e);
  if (!havePath) path = defaultPath;
  // The game's own directory comes first: a program of the same name
  // elsewhere on PATH must not stand in for its sound player.
  std::string own = executableDirectory();
  if (!own.empty()) path = own + (path.empty() ? "" : ":") + path;
  out.push_back("PATH=" + path);
  return out;
}

void endChildGroup(pid_t group) {
  if (group <= 0) return;
  if (kill(-group, SIGTERM) != 0) return;  // nothing left of it
  kill(-group, SIGCONT);
  constexpr int stepMs = 10;
  const timespec step{0, stepMs * 1'000'000L};
  for (int waited = 0; waited < terminationGraceMs; waited += stepMs) {
    // The leader is ours to reap; a zombie still counts as in the group.
    waitpid(group, nullptr, WNOHANG);
    if (kill(-group, 0) != 0 && errno == ESRCH) return;
    nanosleep(&step, nullptr);
  }
  kill(-group, SIGKILL);
}

int spawnChild(pid_t& pid, const std::string& program,
               const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment,
               const posix_spawn_file_actions_t& actions, short flags) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setflags(
      &attributes, flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  std::vector<char*> argv = argumentPointers(arguments);
  std::vector<char*> envp = argumentPointers(environment);
  bool searchPath = program.find('/') == std::string::npos;
  int error = (searchPath ? posix_spawnp : posix_spawn)(
      &pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  return error;
}

int runChild(const ChildCommand& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (child.background) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                     O_RDONLY, 0);
  }
  if (child.background || child.discardOutput) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }

  std::optional<InterruptsIgnored> interrupts;
  if (!child.background) interrupts.emplace();

  pid_t pid = 0;
  int error = spawnChild(pid, child.program, child.arguments, child.environment,
                         actions, child.background ? POSIX_SPAWN_SETSID : 0);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return error;

  if (child.background) signal_guard::setChildGroup(pid);
  process_tree::waitingFor(pid);
  waitReapingOrphans(pid);
  process_tree::doneWaitingFor(pid);
  signal_guard::setChildGroup(0);
  return 0;
}

}  // namespace golf
