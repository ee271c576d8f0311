// What runs when the program is ended from outside or crashes: the terminal
// is put back the way the user had it before the signal takes its normal
// course. Everything the handler needs (the saved terminal modes and the
// terminfo strings that undo the game's screen) is prepared beforehand, so
// the handler itself only calls write, tcsetattr, tcgetpgrp, kill, waitpid,
// waitid, nanosleep, raise, sigprocmask and the reads of /proc that find
// the game's processes.
// Signals that dump core do so afterwards, with their default action.
//
// The guard also carries the self-pipes that wake a wait when the window
// changes size and when a child of the game ends.
#pragma once

#include <sys/types.h>

namespace golf::signal_guard {

// Installs the handlers (every signal that would end the program, except
// those whoever started it made ignored; SIGWINCH) and opens the wake pipe.
// Must run before the terminal library starts, so that it keeps our window-size
// handler rather than putting in its own.
void install();

// Saves the terminal modes of standard input as the user had them.
void saveTerminalModes();
// The bytes to write to standard output to undo the game's screen (normal
// screen, attributes off, cursor visible, keypad mode off).
void setRestoreBytes(const char* bytes, int length);
// Whether a signal must restore the terminal (false once it has been
// restored on the normal way out).
void setTerminalOwned(bool owned);
// A background child's process group, ended with the game (0: none).
void setChildGroup(pid_t group);
// The command shell's process group and its pseudo-terminal's master (0
// and -1: none): the shell and every job of its session are hung up (and
// killed after a grace) when the game ends, and stopped and continued with
// it.
void setShell(pid_t group, int master);
// Chains a stop handler before the terminal library's (which gives the
// terminal back while stopped): must run after the library has started.
void installStopHandler();

// Read end of the self-pipe: readable after a window-size change.
int wakeFd();
// Empties the pipe; true when there was anything in it.
bool drainWake();

// Watches for the end of the game's children (SIGCHLD): from then on
// childWakeFd is readable after one has ended, so that a wait of the game's
// thread can reap the orphans among them as they end. Before any child.
void watchChildren();
// Read end of that pipe (-1 before watchChildren).
int childWakeFd();
// Empties that pipe and reaps the orphans that have ended (see
// process_tree::reapOrphans); on the game's own thread only.
void reapEndedOrphans();

// Puts the terminal modes back as saved (the normal way out).
void restoreTerminalModes();

}  // namespace golf::signal_guard
