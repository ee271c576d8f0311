#include "platform/linux/shell/PtyShell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/Platform.h"
#include "platform/linux/processes/ChildProcess.h"
#include "platform/linux/processes/ProcessTree.h"
#include "platform/linux/processes/SignalGuard.h"
#include "platform/linux/shell/EmulatedScreen.h"
#include "platform/linux/terminal/Terminal.h"

namespace golf {
namespace {

// Without a process descriptor the shell's end is looked for this often.
constexpr int exitPollMs = 50;

// The shell on its pseudo-terminal; ending it hangs it up.
class PtyChild {
 public:
  ~PtyChild() { end(); }

  int start(const PtyCommand& command) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) return errno;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) return errno;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) return errno;
    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenColumns;
    ioctl(master_, TIOCSWINSZ, &size);

    // What descends from the game before the shell is not the shell's.
    process_tree::stampDescendants(before_);
    // A session of its own: the pseudo-terminal, opened first in it,
    // becomes its controlling terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, name, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    int error = spawnChild(pid_, command.program, command.arguments,
                           command.environment, actions, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
      pid_ = 0;
      return error;
    }
    session_ = pid_;
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    process_tree::waitingFor(pid_);
    signal_guard::setShell(pid_, master_);
    return 0;
  }

  int master() const { return master_; }
  int pidFd() const { return pidFd_; }

  // True once the shell has ended (and been reaped).
  bool ended() {
    if (pid_ == 0) return true;
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_ || (got < 0 && errno == ECHILD)) {
      forget();
      return true;
    }
    return false;
  }

  // Hangs the shell and every job of its session up (a job it left
  // running when it exited among them), ends what it started outside its
  // session (a setsid job, a daemon), and waits for them to go; what is
  // still there after the grace is killed.
  void end() {
    if (session_ == 0) {
      if (master_ >= 0) ::close(master_);
      master_ = -1;
      return;
    }
    const pid_t foreground = master_ >= 0 ? tcgetpgrp(master_) : 0;
    signal_guard::setShell(0, -1);
    process_tree::endSession(session_, foreground, master_, pid_, &before_,
                             process_tree::shellHangUpGraceMs);
    master_ = -1;
    session_ = 0;
    forget();
  }

 private:
  void forget() {
    process_tree::doneWaitingFor(pid_);
    pid_ = 0;
    if (pidFd_ >= 0) ::close(pidFd_);
    pidFd_ = -1;
    signal_guard::setShell(0, -1);
  }

  int master_ = -1;
  pid_t pid_ = 0;
  pid_t session_ = 0;  // the shell's session: its id, also once it is reaped
  int pidFd_ = -1;
  process_tree::Stamps before_;
};

// Reads what the shell has written; false once nothing more can come.
bool readOutput(int master, EmulatedScreen& screen) {
  char buffer[16384];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      screen.write(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;  // EIO: no process has the terminal open any more
  }
}

void writeInput(int master, std::string& pending) {
  while (!pending.empty()) {
    ssize_t n = write(master, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    pending.clear();  // the shell has gone
    return;
  }
}

void show(const EmulatedScreen& screen, Terminal& terminal, CellGrid& grid) {
  screen.copyTo(grid);
  terminal.placeCursor(screen.cursorRow(), screen.cursorColumn());
  terminal.showCursor(screen.cursorVisible());
  terminal.refresh();
}

}  // namespace

int runOnPseudoTerminal(const PtyCommand& command, Terminal& terminal,
                        CellGrid& grid) {
  EmulatedScreen screen(grid, terminal.cursorRow(), terminal.cursorColumn());
  PtyChild child;
  if (int error = child.start(command); error != 0) return error;

  Terminal::ShellModes modes(terminal);
  std::string toShell;
  bool output = true;
  for (;;) {
    pollfd fds[5] = {
        {STDIN_FILENO, POLLIN, 0},
        {signal_guard::wakeFd(), POLLIN, 0},
        {output ? child.master() : -1,
         static_cast<short>(POLLIN | (toShell.empty() ? 0 : POLLOUT)), 0},
        {child.pidFd(), POLLIN, 0},
        {signal_guard::childWakeFd(), POLLIN, 0}};
    int ready = poll(fds, 5, child.pidFd() >= 0 ? -1 : exitPollMs);
    if (ready < 0 && errno != EINTR) throw FatalError("lost the terminal");
    // What the shell's jobs left to the game is reaped as it ends.
    if (fds[4].revents & POLLIN) signal_guard::reapEndedOrphans();

    // Keys first: a terminal that has gone ends the game, whose shell is
    // hung up on the way out.
    terminal.readKeyCodes([&](std::uint32_t code, bool isKeyCode) {
      screen.key(code, isKeyCode);
    });
    toShell += screen.takeOutput();
    if (fds[1].revents & POLLIN) terminal.noticeWindowChange();
    if (output && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      output = readOutput(child.master(), screen);
      // The terminal's answers to what the shell asked (cursor reports).
      toShell += screen.takeOutput();
    }
    if (output) writeInput(child.master(), toShell);
    if (child.ended()) {
      if (output) readOutput(child.master(), screen);
      show(screen, terminal, grid);
      return 0;
    }
    show(screen, terminal, grid);
  }
}

}  // namespace golf
