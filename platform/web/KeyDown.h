// How a browser's keydown becomes the game's key text, the same as the
// terminal gives it: one code-page-437 character, or character 0 and the PC
// scan code for a function or cursor key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace golf::keydown {

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// `key` is KeyboardEvent.key in UTF-8 ("a", "F1", "ArrowUp", "Dead", ...).
// Nothing for keys the game does not take: dead keys, characters outside
// the PC set, and the keys the browser keeps for itself (F11, F12, Ctrl-W,
// Ctrl-T, Ctrl-N, anything with Alt or Meta), which are then left to it.
std::optional<std::string> fromKey(std::string_view key, Modifiers modifiers);

}  // namespace golf::keydown
