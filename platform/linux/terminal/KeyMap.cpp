#include "platform/linux/terminal/KeyMap.h"

#include <curses.h>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace golf::keymap {
namespace {

// Key codes of our own, past every code the library has.
constexpr int firstKeypadCode = KEY_MAX + 1;
constexpr int keypadKeyCount = sizeof keypadKeys / sizeof keypadKeys[0];

// What the keypad's Home and End keys send with NumLock off, in
// one terminal or another, whichever the terminal description names.
struct CursorSequence {
  const char* sequence;
  int keyCode;
};
constexpr CursorSequence cursorSequences[] = {
    {"\x1bOH", KEY_HOME},  {"\x1b[H", KEY_HOME}, {"\x1b[1~", KEY_HOME},
    {"\x1b[7~", KEY_HOME}, {"\x1bOF", KEY_END},  {"\x1b[F", KEY_END},
    {"\x1b[4~", KEY_END},  {"\x1b[8~", KEY_END}, {"\x1bOE", KEY_B2},
    {"\x1b[E", KEY_B2},
};

}  // namespace

void defineKeypadKeys() {
  for (int i = 0; i < keypadKeyCount; ++i) {
    const char sequence[] = {'\x1b', 'O', keypadKeys[i].final, '\0'};
    define_key(sequence, firstKeypadCode + i);
  }
  for (const CursorSequence& cursor : cursorSequences) {
    // Only where the description gives the sequence no meaning of its own.
    if (key_defined(cursor.sequence) == 0) {
      define_key(cursor.sequence, cursor.keyCode);
    }
  }
}

std::optional<char32_t> keypadCharacter(int keyCode) {
  const int index = keyCode - firstKeypadCode;
  if (index < 0 || index >= keypadKeyCount) return std::nullopt;
  return keypadKeys[index].character;
}

std::optional<std::string> fromKeyCode(int keyCode) {
  // F1..F10 are scan codes 59..68, F11 and F12 133 and 134; the shifted
  // F1..F10 (the terminal's F13..F22) are 84..93.
  for (int n = 1; n <= 10; ++n) {
    if (keyCode == KEY_F(n)) return keys::extended(58 + n);
    if (keyCode == KEY_F(12 + n)) return keys::extended(83 + n);
  }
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
  return std::string(1, static_cast<char>(*character));
}

}  // namespace golf::keymap
