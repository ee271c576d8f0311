// The processes that hang from the game, found in /proc: the process
// groups of the command shell's session (its jobs, a nohup job among them)
// and every descendant, also one that has left its parent's session and
// been re-parented to the game (a sound player that daemonizes itself).
//
// Everything here uses only async-signal-safe calls (open, read, close,
// getdents64, kill, waitpid, nanosleep) and static memory: it runs in the
// handler of a signal that ends the game too.
#pragma once

#include <sys/types.h>

namespace golf::process_tree {

// Makes the game the reaper of every orphan among its descendants, so
// that none escapes it by being re-parented to init. Before any child.
void becomeSubreaper();

// A small set of process groups, kept in the order they were added.
struct Groups {
  static constexpr int capacity = 256;
  pid_t ids[capacity];
  int count = 0;
  void add(pid_t group);
  void signal(int signalNumber) const;
};

// Adds the groups that have a member in `session`.
void addGroupsOfSession(pid_t session, Groups& groups);

// Whether the process is stopped, or there is nothing of it to wait for
// (gone, or a zombie).
bool stoppedOrGone(pid_t pid);

// A child whose end a wait of the game's is for (a sound player, the
// shell), from its start to that wait's end: reapOrphans leaves it to
// that wait. Called only by the game's own thread, as reapOrphans is.
void waitingFor(pid_t pid);
void doneWaitingFor(pid_t pid);
// Reaps, each by its own id, the children of this process that have
// ended and that no wait is for: orphans handed to it as its descendants'
// subreaper. Never a wait for any child, which could take a status that
// a wait of the game's is for. Returns how many.
int reapOrphans();

// The descendants of this process at one moment, each by its id and the
// moment it started (an id used again is another process).
struct Stamps {
  static constexpr int capacity = 1024;
  pid_t pids[capacity];
  unsigned long long started[capacity];
  int count = 0;
};
void stampDescendants(Stamps& stamps);

// How long a hung-up shell and its jobs may take to go before they are
// killed.
inline constexpr int shellHangUpGraceMs = 1000;

// Ends the session that the command shell leads (its id is the shell's):
// SIGHUP and SIGCONT to its terminal's foreground group `foreground` and
// to every group of the session, `closeFd` (its terminal's master, -1:
// none) closed, and SIGKILL to all of them that still run after `graceMs`.
// With `before` (the descendants when the shell started), what the shell
// started that left its session (a setsid job, a daemon) goes too: SIGTERM
// and SIGCONT at once, SIGKILL after the grace. `shell` (0: already
// reaped) is reaped, and so is every member of the session, and every
// such stray, that was re-parented to this process.
void endSession(pid_t session, pid_t foreground, int closeFd, pid_t shell,
                const Stamps* before, int graceMs);

// Ends every descendant of this process: SIGTERM and SIGCONT, then SIGKILL
// for those still running after `graceMs`, and reaps those that are its
// children. Returns when none is left running (or after seconds more, for
// one that cannot be killed).
void endDescendants(int graceMs);

}  // namespace golf::process_tree
