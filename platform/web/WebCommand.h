// What the game's DOS-style command lines mean in a browser, where there is
// no interpreter: the screen clear, the drive and directory lines, the sound
// players (played by the page itself) and the interactive shell (a notice).
#pragma once

#include <string>
#include <string_view>

namespace golf::web_command {

enum class Kind {
  ClearScreen,      // "cls"
  Drive,            // "C:": nothing to do
  ChangeDirectory,  // "cd <dir>", "cd<dir>"; `text` is the directory
  Shell,            // the interactive interpreter
  PlaySample,       // a known player and "<name>.wav"; `text` is the name
  Unknown,          // anything else: it runs silently and ends at once
};

struct Parsed {
  Kind kind = Kind::Unknown;
  std::string text;
};

// The sound players the page plays samples for, as the menu offers them.
inline constexpr std::string_view playerNames[] = {"wplay", "plany", "nusound"};

Parsed parse(std::string_view line, bool interactive);

}  // namespace golf::web_command
