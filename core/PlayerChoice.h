// The sound-player choice by ear, and kavrin.cfg, shared by the three
// programs.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/KeyWait.h"

namespace golf {

struct Core;
class Platform;

inline constexpr const char* configFileName = "kavrin.cfg";

struct PlayerEntry {
  const char* menuLine;
  const char* command;
};
inline constexpr std::array<PlayerEntry, 3> playerTable{{
    {" 1 = wplay", "wplay /q"},
    {" 2 = plany", "plany"},
    {" 3 = nusound", "nusound /v:10"},
}};

// What kavrin.cfg gave at the start: its command, or none (no file, an
// empty one, one that cannot be read).
struct PlayerCommandFile {
  std::optional<std::string> command;
  // For a file that is there but cannot be read: the platform's message,
  // naming the file and why.
  std::optional<std::string> unreadable;
};

// The command is the first item of the file: leading blanks skipped, up to
// the first comma or the end of the first line. A command too long for any
// sample's command line (where the platform has a longest one) stops the
// program (FatalError naming the file and the length).
PlayerCommandFile readPlayerCommand(Platform& platform);
// kavrin.cfg as one line: the command and CR LF, written safely. A file
// that could not be read is kept as a backup first (kavrin.cfg.bak, ...),
// when `keepUnreadable` says there is one.
void writePlayerCommand(Platform& platform, const std::string& command,
                        bool keepUnreadable = false);

struct PlayerChoiceRules {
  // The program's own key wait.
  std::function<KeyPress()> keyWait;
  // kavrin accepts only a lower-case y as typed; the range lower-cases.
  bool acceptUpperCaseYes = false;
  // Runs as the choice begins: the small programs' key waits and leave
  // questions behave otherwise while it is on the screen.
  std::function<void()> onChoiceBegun;
  // Runs when the choice has been made; without it rows 2 to 24 are
  // erased (what is left of the choice below the small programs' title).
  std::function<void()> afterChoice;
};

// The keys that play the four test samples again at the trial question
// (F1 to F5), and that leave kavrin's text page up.
bool isReplayKey(const KeyPress& key);

// The dialog: menu, trial of the four test samples, y to keep. Ends with
// the command in core.samples.playerCommand and kavrin.cfg written (the
// unreadable one it replaces kept beside it, when `keepUnreadable`). What
// each program does after it (kavrin's text page, the others' erase) is
// theirs.
void choosePlayer(Core& core, const PlayerChoiceRules& rules,
                  bool keepUnreadable = false);

// The start-up of every program: the command from kavrin.cfg, or, when the
// file gives none, the choice by ear and what follows it. A file that is
// there but cannot be read is said, with why, above the choice.
void loadOrChoosePlayer(Core& core, const PlayerChoiceRules& rules);

}  // namespace golf
