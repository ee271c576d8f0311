/*
 * Translates terminal input into the game's key text by two separate routes: curses key codes
 * become scan-code keys, typed code points become single code-page-437 bytes. Enter and Backspace
 * can arrive by either route and give the same text from both. A key without a counterpart gives
 * nullopt.
 */
#include "platform/linux/KeyMap.h"

#include <curses.h>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace golf::keymap {

std::optional<std::string> fromKeyCode(int keyCode) {
  // F1..F10 are scan codes 59..68, F11 and F12 133 and 134; the shifted
  // F1..F10 (the terminal's F13..F22) are 84..93.
  for (int n = 1; n <= 10; ++n) {
    if (keyCode == KEY_F(n)) return keys::extended(58 + n);
    // The terminal's F15 is n = 3 here, so shifted F3 becomes scan code 83 + 3 = 86.
    if (keyCode == KEY_F(12 + n)) return keys::extended(83 + n);
  }
  // The keypad's corner keys (A1, A3, C1, C3) share the codes of Home, Page Up, End and Page Down.
  switch (keyCode) {
    case KEY_F(11):
      return keys::extended(133);
    case KEY_F(12):
      return keys::extended(134);
    case KEY_HOME:
    case KEY_A1:
      return keys::extended(keys::scanHome);
    case KEY_UP:
      return keys::extended(keys::scanUp);
    case KEY_PPAGE:
    case KEY_A3:
      return keys::extended(73);
    case KEY_LEFT:
      return keys::extended(keys::scanLeft);
    case KEY_B2:
      return keys::extended(76);
    case KEY_RIGHT:
      return keys::extended(keys::scanRight);
    case KEY_END:
    case KEY_C1:
      return keys::extended(keys::scanEnd);
    case KEY_DOWN:
      return keys::extended(keys::scanDown);
    case KEY_NPAGE:
    case KEY_C3:
      return keys::extended(81);
    case KEY_IC:
      return keys::extended(82);
    case KEY_DC:
      return keys::extended(keys::scanDelete);
    case KEY_BTAB:
      return keys::extended(15);
    case KEY_ENTER:
      return keys::Enter;
    case KEY_BACKSPACE:
      return keys::Backspace;
    default:
      return std::nullopt;
  }
}

// Control characters are settled before the code-page lookup, since terminals differ in what they
// send: Enter may be 13 or 10, Backspace 127 or 8.
std::optional<std::string> fromCharacter(char32_t codePoint) {
  switch (codePoint) {
    case 0:
      return std::nullopt;  // a lone 0 would read as a scan-code prefix
    case '\r':
    case '\n':
      return keys::Enter;
    case 127:
    case 8:
      return keys::Backspace;
    default:
      break;
  }
  auto character = cp437::fromUnicode(codePoint);
  if (!character) return std::nullopt;
  // The result is one byte, not UTF-8: é (U+00E9) becomes the single byte 130.
  return std::string(1, static_cast<char>(*character));
}

}  // namespace golf::keymap
