// What the game's DOS-style command lines mean on Linux. Most lines are
// handed to the POSIX shell as they stand; a few are done by the game
// itself because a child could not do them (clearing the game's screen,
// changing the game's own directory), and the interactive shell line
// becomes the user's own shell with a prompt of the same words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace golf::command_line {

enum class Kind {
  ClearScreen,      // "cls"
  Drive,            // "C:": there are no drives; nothing to do
  ChangeDirectory,  // "cd<dir>", "cd <dir>"; `text` is the directory
  Shell,            // "command /k prompt=..."; `text` is the prompt
  Run,              // anything else; `text` is the line for /bin/sh -c
};

struct Parsed {
  Kind kind = Kind::Run;
  std::string text;
  // The line ended in " > nul": its output and error output are dropped.
  bool discardOutput = false;
};

Parsed parse(std::string_view line);

// The user's shell as far as its prompt is concerned.
enum class ShellKind { Bash, Zsh, Fish, Posix };
ShellKind shellKindOf(std::string_view shellPath);

// A prompt in the interpreter's codes ($_ line break, $p directory, $g >,
// $l <, $q =, $b |, $$ $) written for the given shell: for Bash, Zsh and
// Posix shells a PS1 value, for Fish the text of a prompt function.
std::string promptFor(std::string_view dosPrompt, ShellKind kind);

// How to start the interactive shell at `shellPath` with the prompt: its
// arguments (argv[0] first) and the environment entries to set.
struct ShellStart {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // "NAME=value"
};
ShellStart shellStart(const std::string& shellPath, std::string_view dosPrompt);

}  // namespace golf::command_line
