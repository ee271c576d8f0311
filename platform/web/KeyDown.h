// How a browser's keydown becomes the game's key text, the same as the
// terminal gives it: one code-page-437 character, or character 0 and the PC
// scan code for a function or cursor key.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace golf::keydown {

// The page's key table: the named keys the programs read, by their
// KeyboardEvent.key, with the key text the terminal gives for each and
// whether Shift may be held with it. Every other named key (Tab, Home,
// Delete, the other function keys, ...) is the browser's. A key a program
// begins to read gets its row here; the tests and the page's own list of
// them (keypolicy.js) take it from here.
struct NamedKey {
  std::string_view name;
  std::string text;
  bool withShift;
};
std::span<const NamedKey> namedKeys();

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  // AltGr as the browser reports it (getModifierState("AltGraph")).
  bool altGraph = false;

  // As the page passes them, one bit each: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta,
  // 16 AltGr.
  static Modifiers fromBits(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
            (bits & 16) != 0};
  }
};

// `key` is KeyboardEvent.key in UTF-8 ("a", "F1", "ArrowUp", "Dead", ...).
// The game takes the keys its programs read: a character of the PC set
// (also one AltGr or Option brings) and the named keys of its table.
// Nothing for every other key, which is left to the browser: Ctrl or Meta
// with a key, Alt with a letter or digit, Tab (focus), the other function
// and cursor keys, dead keys, characters outside the PC set.
std::optional<std::string> fromKey(std::string_view key, Modifiers modifiers);

}  // namespace golf::keydown
