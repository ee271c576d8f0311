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

// The numeric keypad in its application mode, which the terminal library
// turns on with the cursor keys' (terminfo's smkx holds both): each key
// sends SS3 (Esc O) and a final byte. The keys mean what is printed on
// them: the digits, Enter and the signs. With NumLock off the keypad sends
// the cursor keys' own sequences, which stay arrows, Home and End.
struct KeypadKey {
  char final;          // the byte after Esc O
  char32_t character;  // what it types
};
inline constexpr KeypadKey keypadKeys[] = {
    {'p', U'0'},  {'q', U'1'}, {'r', U'2'}, {'s', U'3'}, {'t', U'4'},
    {'u', U'5'},  {'v', U'6'}, {'w', U'7'}, {'x', U'8'}, {'y', U'9'},
    {'M', U'\r'}, {'j', U'*'}, {'k', U'+'}, {'l', U','}, {'m', U'-'},
    {'n', U'.'},  {'o', U'/'}, {'X', U'='}};

// Has the terminal library decode the keypad's sequences, ahead of any
// other meaning its terminal description gives them.
void defineKeypadKeys();
// The character a keypad key decoded that way types; nothing for any
// other key code.
std::optional<char32_t> keypadCharacter(int keyCode);

// A typed character (a Unicode code point). Enter is "\r", Backspace "\b",
// Esc "\x1b"; letters outside the PC set are dropped.
std::optional<std::string> fromCharacter(char32_t codePoint);

}  // namespace golf::keymap
