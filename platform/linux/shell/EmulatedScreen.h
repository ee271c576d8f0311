// An 80x25 terminal emulated in memory (by libvterm) whose cells are the
// game's: what a program on the command shell's pseudo-terminal writes
// lands in code-page-437 cells with PC attributes, and keys are encoded the
// way that terminal's programs expect them.
//
// The emulated terminal is an xterm with 256 colours (the child's TERM is
// `childTerm`). Its cells come back to the PC screen by these rules:
// - a character is its code-page-437 glyph; one the PC set lacks shows as
//   "?" (a wide one as "?" and a blank), combining marks are dropped;
// - colours 0-15 are the PC's sixteen in the ANSI order (red is 1 there,
//   4 on the PC), colours 16-255 and direct colours the nearest of the
//   sixteen; the default foreground is 7, the default background 0;
// - bold makes a foreground 0-7 bright, reverse swaps the two, blink is
//   the blink bit; a bright background loses its intensity (the PC has
//   eight backgrounds).
#pragma once

#include <cstdint>
#include <string>

#include "platform/CellGrid.h"
#include "platform/Platform.h"

struct VTerm;
struct VTermScreen;

namespace golf {

class EmulatedScreen {
 public:
  static constexpr const char* childTerm = "xterm-256color";

  // Starts with `seed`'s cells and the cursor at `row`, `column`.
  EmulatedScreen(const CellGrid& seed, int row, int column);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  // What a program wrote to the terminal.
  void write(const char* bytes, std::size_t length);
  // A key in the game's terminal library's terms: a character, or one of
  // its KEY_* codes when `isKeyCode`.
  void key(std::uint32_t code, bool isKeyCode);
  // The bytes the terminal sends back (keys, answers to queries), taken.
  std::string takeOutput();

  void copyTo(CellGrid& grid) const;
  // The emulator's cursor, rows and columns from 1.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }

  // The code-page-437 character shown for an emulated cell's code point.
  static std::uint8_t characterFor(std::uint32_t codePoint);
  // The PC colour 0..15 nearest to a colour of the 256-colour palette.
  static int colourFor(int index);
  // The PC colour 0..15 nearest to a direct colour.
  static int colourFor(int red, int green, int blue);

 private:
  friend struct EmulatedScreenEvents;

  VTerm* terminal_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  std::string output_;
};

}  // namespace golf
