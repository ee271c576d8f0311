/*
 * Starts a program with posix_spawn, waits for it to end, and prepares the strings it is started
 * with. runChild turns the command's strings into null-ended pointer arrays, spawns, and blocks
 * until the child is reaped, for background children too. A background child leads its own
 * session, so its pid is also its group id; that number is registered with signal_guard for as
 * long as the wait lasts. endChildGroup takes such a group id and ends the whole group, first
 * politely, then by force.
 */
#include "platform/linux/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/linux/SignalGuard.h"

extern char** environ;

namespace golf {
namespace {

constexpr const char* defaultPath = "/usr/local/bin:/usr/bin:/bin";

// An entry without '=' gives the whole entry: find returns npos, and substr accepts that as a
// length.
std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Restores the parent's handling of Ctrl-C and Ctrl-\ when it goes.
class InterruptsIgnored {
 public:
  // Both old actions are saved here, so the destructor puts back whatever the game had installed.
  // The child is not affected: runChild asks for default actions in it.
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

}  // namespace

// The pointers borrow from `strings`, which must outlive the result and stay unchanged while it is
// used. The null at the end is how exec finds the end of the list.
std::vector<char*> argumentPointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings)
    out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

std::string executableDirectory() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/opt/golf/play" gives "/opt/golf"; "/play" gives "/" rather than an empty string, which means
  // failure here.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Copies the inherited environment, leaves out names that `extra` sets again, and puts PATH last
// with the game's directory in front. With the game in /opt/golf and PATH=/usr/bin the child gets
// PATH=/opt/golf:/usr/bin.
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
      // Tells a PATH that is set but empty from one that is missing: only the missing one gets the
      // default.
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
  // No colon is added before an empty path, because an empty PATH element means the current
  // directory.
  if (!own.empty()) path = own + (path.empty() ? "" : ":") + path;
  out.push_back("PATH=" + path);
  return out;
}

void endChildGroup(pid_t group) {
  // kill(0, ...) would signal the game's own group, and a negative group would turn into a single
  // pid.
  if (group <= 0) return;
  if (kill(-group, SIGTERM) != 0) return;  // nothing left of it
  // A stopped process does not act on SIGTERM until it is continued.
  kill(-group, SIGCONT);
  constexpr int stepMs = 10;
  const timespec step{0, stepMs * 1'000'000L};
  for (int waited = 0; waited < terminationGraceMs; waited += stepMs) {
    // The leader is ours to reap; a zombie still counts as in the group.
    waitpid(group, nullptr, WNOHANG);
    // Signal 0 delivers nothing and only asks whether the group still has members.
    if (kill(-group, 0) != 0 && errno == ESRCH) return;
    nanosleep(&step, nullptr);
  }
  kill(-group, SIGKILL);
}

// Returns 0 once the child has run, whatever its exit status, or the error number when it could
// not be started.
int runChild(const ChildCommand& child) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);

  // The child starts with no signal blocked and the default action for
  // everything the game handles or ignores.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN,
                SIGTTOU, SIGWINCH, SIGXFSZ, SIGCHLD}) {
    sigaddset(&defaults, s);
  }
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // A new session has no controlling terminal, so Ctrl-C typed at the game's terminal does not
  // reach the child.
  if (child.background) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  if (child.background) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                     O_RDONLY, 0);
  }
  if (child.background || child.discardOutput) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    // File actions run in the order they were added, so standard error copies the /dev/null opened
    // just before.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }

  std::vector<char*> argv = argumentPointers(child.arguments);
  std::vector<char*> envp = argumentPointers(child.environment);
  std::optional<InterruptsIgnored> interrupts;
  // Done before the spawn, so there is no moment when Ctrl-C meant for the child also ends the
  // game. The old actions return when this function does.
  if (!child.background) interrupts.emplace();

  pid_t pid = 0;
  // As in a shell, a name with a slash is a path and is not searched for.
  bool searchPath = child.program.find('/') == std::string::npos;
  int error = searchPath ? posix_spawnp(&pid, child.program.c_str(), &actions,
                                        &attributes, argv.data(), envp.data())
                         : posix_spawn(&pid, child.program.c_str(), &actions,
                                       &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The spawn functions return the error number instead of setting errno.
  if (error != 0) return error;

  if (child.background) signal_guard::setChildGroup(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Once the child is reaped its number may be given to another process, so it must not stay
  // registered.
  signal_guard::setChildGroup(0);
  return 0;
}

}  // namespace golf
