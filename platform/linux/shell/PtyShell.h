// The exit menu's command shell on the game's own screen: the shell runs on
// a pseudo-terminal of 80x25 (whatever size the user's terminal is) whose
// output an emulated terminal turns into the game's cells, while the keys
// the game reads are encoded for it. The shell is the game's child in a
// session of its own; the game keeps its terminal and its modes throughout.
//
// When the shell exits, or the game ends while it runs (its terminal gone,
// a signal), the shell and every job of its session are hung up and the
// pseudo-terminal closed; whatever of them will not go is killed after a
// short grace.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/CellGrid.h"

namespace golf {

class Terminal;

struct PtyCommand {
  std::string program;                 // a path, or a name on PATH
  std::vector<std::string> arguments;  // argv, argv[0] first
  std::vector<std::string> environment;
};

// Runs the command on a pseudo-terminal drawn into `grid` (seeded with its
// cells and `terminal`'s cursor) until it ends. 0 when it ran, otherwise
// the errno of the failed start. Throws FatalError when the user's
// terminal is lost meanwhile (the shell is ended first). On return `grid`
// holds what the shell left and `terminal`'s cursor is the emulator's.
int runOnPseudoTerminal(const PtyCommand& command, Terminal& terminal,
                        CellGrid& grid);

}  // namespace golf
