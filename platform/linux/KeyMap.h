// How a key read from the terminal becomes the game's key text: one
// code-page-437 character, or character 0 and the PC scan code for a
// function or cursor key.
#pragma once

#include <optional>
#include <string>

namespace golf::keymap {

// A function or cursor key as the terminal library names it (its KEY_*
// code). Nothing for keys the game has no scan code for.
std::optional<std::string> fromKeyCode(int keyCode);

// A typed character (a Unicode code point). Enter is "\r", Backspace "\b",
// Esc "\x1b"; letters outside the PC set are dropped.
std::optional<std::string> fromCharacter(char32_t codePoint);

}  // namespace golf::keymap
