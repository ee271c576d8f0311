#include "platform/linux/processes/SignalGuard.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/processes/ChildProcess.h"
#include "platform/linux/processes/ProcessTree.h"

namespace golf::signal_guard {
namespace {

// Every signal whose default action ends the program (those that dump
// core too). SIGXFSZ is not among them: it is ignored, see install().
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGSEGV, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

char restoreBytes[512];
volatile sig_atomic_t restoreLength = 0;
volatile sig_atomic_t terminalOwned = 0;
volatile sig_atomic_t modesSaved = 0;
volatile pid_t childGroup = 0;
volatile pid_t shellGroup = 0;
volatile int shellMaster = -1;
struct sigaction previousStop {};
termios savedModes;
int wakePipe[2] = {-1, -1};
int childPipe[2] = {-1, -1};

void writeAll(int fd, const char* bytes, int length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, static_cast<size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<int>(n);
  }
}

// The terminal as it was before the game, with async-signal-safe calls
// only: the prepared reset sequences and the saved modes.
void giveTerminalBack() {
  if (!terminalOwned) return;
  writeAll(STDOUT_FILENO, restoreBytes, restoreLength);
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

// The groups a stop of the game stopped, continued when it is continued.
process_tree::Groups stoppedGroups;
// How long the shell is given to have stopped before its jobs are stopped.
constexpr int shellStopWaitMs = 200;

void onEndOrCrash(int signal) {
  // SA_RESETHAND has put the default action back; the ending signals are
  // held while this runs, so that a second one (the same signal from the
  // terminal and from the launcher passing it on, or from pkill finding
  // both) waits for the terminal and the shell to have been dealt with
  // instead of ending the game half way.
  int savedErrno = errno;
  giveTerminalBack();
  // The shell and every job of its session go with the game (stopped ones
  // are continued to see the hang-up), then whatever else descends from
  // it, a player that detached itself included.
  const pid_t shell = shellGroup;
  if (shell > 0) {
    const pid_t foreground = shellMaster >= 0 ? tcgetpgrp(shellMaster) : 0;
    process_tree::endSession(shell, foreground, shellMaster, shell, nullptr,
                             process_tree::shellHangUpGraceMs);
  }
  endChildGroup(childGroup);
  process_tree::endDescendants(terminationGraceMs);
  errno = savedErrno;
  raise(signal);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

// A stop of the game stops its shell and the shell's jobs too, the shell
// first: a shell that saw its job stop would take the terminal from it and
// leave it a stopped background job. A continue continues the very groups
// that were stopped, the jobs before the shell, so that the shell finds
// its job running as it left it.
void stopShell() {
  stoppedGroups.count = 0;
  const pid_t shell = shellGroup;
  if (shell <= 0) return;
  kill(-shell, SIGSTOP);
  stoppedGroups.add(shell);
  const timespec step{0, 1'000'000L};
  for (int waited = 0;
       waited < shellStopWaitMs && !process_tree::stoppedOrGone(shell);
       ++waited) {
    nanosleep(&step, nullptr);
  }
  process_tree::Groups jobs;
  if (shellMaster >= 0) jobs.add(tcgetpgrp(shellMaster));
  process_tree::addGroupsOfSession(shell, jobs);
  for (int i = 0; i < jobs.count; ++i) {
    if (jobs.ids[i] == shell) continue;
    kill(-jobs.ids[i], SIGSTOP);
    stoppedGroups.add(jobs.ids[i]);
  }
}

void continueShell() {
  for (int i = stoppedGroups.count - 1; i >= 0; --i) {
    kill(-stoppedGroups.ids[i], SIGCONT);
  }
  stoppedGroups.count = 0;
}

void onStop(int signal) {
  int savedErrno = errno;
  stopShell();
  if (previousStop.sa_handler != SIG_DFL &&
      previousStop.sa_handler != SIG_IGN &&
      !(previousStop.sa_flags & SA_SIGINFO)) {
    // The terminal library's: gives its terminal back, stops, and takes
    // it again and redraws when continued.
    previousStop.sa_handler(signal);
  } else {
    giveTerminalBack();
    struct sigaction stop {
    }, mine{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &mine);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &mine, nullptr);
  }
  continueShell();
  errno = savedErrno;
}

// A byte into a self-pipe: a full pipe has a wake-up waiting already.
void poke(int fd) {
  int savedErrno = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
  errno = savedErrno;
}

void onWindowChange(int) { poke(wakePipe[1]); }

void onChildEnded(int) { poke(childPipe[1]); }

// Empties a self-pipe; true when there was anything in it.
bool drain(int fd) {
  if (fd < 0) return false;
  bool any = false;
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace

void install() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaddset(&action.sa_mask, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&action.sa_mask, s);
  action.sa_handler = onEndOrCrash;
  action.sa_flags = SA_RESETHAND;
  auto guard = [&](int s) {
    // A signal ignored by whoever started the game (nohup, a background
    // job) stays ignored.
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      return;
    sigaction(s, &action, nullptr);
  };
  for (int s : endingSignals) guard(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) guard(s);

  // A file-size limit makes a write fail with an error the game reports,
  // instead of killing it with the terminal left raw.
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_handler = onWindowChange;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
}

void installStopHandler() {
  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = onStop;
  stop.sa_flags = SA_RESTART;
  struct sigaction previous {};
  if (sigaction(SIGTSTP, nullptr, &previous) != 0 ||
      previous.sa_handler == SIG_IGN || previous.sa_handler == onStop) {
    return;
  }
  previousStop = previous;
  sigaction(SIGTSTP, &stop, nullptr);
}

void setShell(pid_t group, int master) {
  shellGroup = 0;
  shellMaster = master;
  shellGroup = group;
}

void saveTerminalModes() {
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) modesSaved = 1;
}

void setRestoreBytes(const char* bytes, int length) {
  terminalOwned = 0;
  if (length > static_cast<int>(sizeof restoreBytes)) length = 0;
  std::memcpy(restoreBytes, bytes, static_cast<size_t>(length));
  restoreLength = length;
}

void setTerminalOwned(bool owned) { terminalOwned = owned ? 1 : 0; }

void setChildGroup(pid_t group) { childGroup = group; }

int wakeFd() { return wakePipe[0]; }

bool drainWake() { return drain(wakePipe[0]); }

void watchChildren() {
  if (childPipe[0] >= 0) return;
  if (pipe2(childPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    childPipe[0] = childPipe[1] = -1;
    return;
  }
  struct sigaction ended {};
  sigemptyset(&ended.sa_mask);
  ended.sa_handler = onChildEnded;
  ended.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &ended, nullptr);
}

int childWakeFd() { return childPipe[0]; }

void reapEndedOrphans() {
  drain(childPipe[0]);
  process_tree::reapOrphans();
}

void restoreTerminalModes() {
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

}  // namespace golf::signal_guard
