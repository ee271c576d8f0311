// Starting a program and waiting for it to end, the way the game's
// command lines are run. A background child gets /dev/null for its input,
// output and error output and a session of its own, so nothing it does can
// reach the game's terminal or read the player's keys; a foreground child
// shares the terminal (the game ignores Ctrl-C and Ctrl-\ meanwhile, as
// the child is the one being interrupted).
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace golf {

struct ChildCommand {
  std::string program;                 // a path, or a name looked up on PATH
  std::vector<std::string> arguments;  // argv, argv[0] first
  std::vector<std::string> environment;
  bool background = true;
  bool discardOutput = false;  // foreground only: output and errors dropped
};

// Runs the child and waits for it. 0 when it ran (whatever its exit
// status), otherwise the errno of the failed start.
int runChild(const ChildCommand& child);

// How long a child's process group has to end after SIGTERM before it is
// sent SIGKILL.
inline constexpr int terminationGraceMs = 300;

// Ends the process group `group`, led by a child of this process: SIGTERM
// (and SIGCONT, so that a stopped one can act on it), then SIGKILL for
// whatever of the group is still there after the grace, so that a player
// that ignores SIGTERM does not outlive the game. Returns at once when the
// group has gone. Only async-signal-safe calls: it runs in the handler of
// a signal that ends the game.
void endChildGroup(pid_t group);

// The environment for a child: this process's, with `extra` ("NAME=value")
// replacing or adding entries and the directory of this program's own
// executable first on PATH.
std::vector<std::string> childEnvironment(
    const std::vector<std::string>& extra);

// Starts `program` (looked up on PATH when its name holds no '/') with
// `arguments`, `environment` and the caller's file actions, no signal
// blocked and every signal's action the default, whatever the game
// handles or ignores; `flags` adds spawn flags (a session of its own).
// 0 and the child's id in `pid`, or the errno of the failed start.
int spawnChild(pid_t& pid, const std::string& program,
               const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment,
               const posix_spawn_file_actions_t& actions, short flags);

// The directory of the running executable, from /proc/self/exe.
std::string executableDirectory();

}  // namespace golf
