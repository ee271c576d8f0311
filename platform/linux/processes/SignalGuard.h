// What runs when the program is ended from outside or crashes: the terminal
// is put back the way the user had it before the signal takes its normal
// course. Everything the handler needs (the saved terminal modes and the
// terminfo strings that undo the game's screen) is prepared beforehand, so
// the handler itself only calls write, tcsetattr, tcgetpgrp, kill, waitpid,
// nanosleep, raise and the reads of /proc that find the game's processes.
// Signals that dump core do so afterwards, with their default action.
//
// The guard also carries the self-pipe that wakes a key wait when the
// window changes size.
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

// Puts the terminal modes back as saved (the normal way out).
void restoreTerminalModes();

}  // namespace golf::signal_guard
