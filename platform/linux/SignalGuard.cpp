/*
 * Restores the terminal when a signal ends or crashes the process, and turns window-size changes
 * into bytes on a pipe that an event loop can watch. install() sets the handlers, which read the
 * static state that the other functions fill in, so the modes and restore bytes have to be stored
 * before the terminal is marked as owned. The ending handler deals with the child group first,
 * then the terminal, and finally raises the signal again so that the process still ends by it.
 */
#include "platform/linux/SignalGuard.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/ChildProcess.h"

namespace golf::signal_guard {
namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

char restoreBytes[512];
volatile sig_atomic_t restoreLength = 0;
volatile sig_atomic_t terminalOwned = 0;
volatile sig_atomic_t modesSaved = 0;
volatile pid_t childGroup = 0;
termios savedModes;
int wakePipe[2] = {-1, -1};

void writeAll(int fd, const char* bytes, int length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, static_cast<size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<int>(n);
  }
}

void onEndOrCrash(int signal) {
  // SA_RESETHAND has put the default action back and SA_NODEFER lets the
  // re-raise below take effect at once.
  int savedErrno = errno;
  endChildGroup(childGroup);
  if (terminalOwned) {
    writeAll(STDOUT_FILENO, restoreBytes, restoreLength);
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  }
  errno = savedErrno;
  raise(signal);
}

void onWindowChange(int) {
  int savedErrno = errno;
  char byte = 1;
  // The pipe is non-blocking: when it is full the byte is dropped, and those already in it still
  // wake the reader.
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void install() {
  // A repeated call keeps the pipe it has, so a descriptor given out by wakeFd() stays valid.
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onEndOrCrash;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : endingSignals) sigaction(s, &action, nullptr);
  for (int s : crashSignals) sigaction(s, &action, nullptr);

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

void saveTerminalModes() {
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) modesSaved = 1;
}

void setRestoreBytes(const char* bytes, int length) {
  // The handler writes these bytes only while the terminal is owned, so ownership is dropped
  // before they change; the caller has to set it again afterwards.
  terminalOwned = 0;
  if (length > static_cast<int>(sizeof restoreBytes)) length = 0;
  std::memcpy(restoreBytes, bytes, static_cast<size_t>(length));
  restoreLength = length;
}

void setTerminalOwned(bool owned) { terminalOwned = owned ? 1 : 0; }

void setChildGroup(pid_t group) { childGroup = group; }

int wakeFd() { return wakePipe[0]; }

// Empties the pipe, so several resizes since the last call are reported as one.
bool drainWake() {
  if (wakePipe[0] < 0) return false;
  bool any = false;
  char buffer[64];
  while (read(wakePipe[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

void restoreTerminalModes() {
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

}  // namespace golf::signal_guard
