// The 80x25 character screen and its two output paths.
//
// The screen path (writeText, writeLine) writes at the screen-path cursor in
// the current colours, fits items onto the row and moves both cursors. The
// console stream (streamText, streamLine) writes at the display cursor,
// keeps the attribute of the cells it writes, wraps at column 80 and
// advances only the display cursor; it keeps its own column count for its
// tabs. moveCursor places both cursors.
//
// A write into column 80 leaves the wrap pending (the cursor column is 81
// inside, the visible cursor stays on 80): the next glyph goes to column 1
// of the next row, so filling row 25 up to its last cell does not scroll;
// a line end at row 25 does.
//
// Texts are code-page-437 bytes. Every byte is shown as its glyph; the only
// control character acted on is 29 on the screen path (cursor one column
// left). Line ends come from writeLine and streamLine only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SpokenRows.h"
#include "platform/Platform.h"

namespace golf {

class Keyboard;

enum class OutputPath { Screen, Stream };

class ConsoleScreen {
 public:
  ConsoleScreen(Platform& platform, Keyboard& keyboard);

  void clearScreen();
  void moveCursor(int row, int column);
  void setCursorVisible(bool visible);
  // After an interactive command: the console stream goes on from where the
  // command left the visible cursor (its column count with it).
  void adoptVisibleCursor();

  void writeText(std::string_view text);
  void writeLine(std::string_view text);
  // The screen path for typed text: like writeText, but every byte is a
  // glyph, 29 included (what the player typed is shown, never obeyed).
  // The echo is said as it is typed, not as a row written.
  void echoText(std::string_view text);
  // Takes the last echoed character off the screen: one cell left, a
  // blank, one cell left again.
  void eraseEcho();
  void streamText(std::string_view text);
  void streamLine(std::string_view text);

  // numberText of the value and one blank, then a line end if asked.
  void writeNumber(float value, OutputPath path, bool lineEnd = false);
  void spaces(int count, OutputPath path);
  void tabTo(int column, OutputPath path);

  // Any text on a chosen path: `write` for the screen path, `stream` for
  // the console stream.
  void put(std::string_view text, OutputPath path);
  void putLine(std::string_view text, OutputPath path);

  std::uint8_t readCellAttribute(int row, int column) const;
  void setColours(int foreground, int background);
  // Colours from the attribute of the top-left cell (after "cls").
  void adoptUserColours();
  // Opens (or reopens) the console stream: its column count starts at 0.
  void openStream();

  std::uint8_t currentAttribute() const;
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // What is to be said at a key wait (see SpokenRows); nothing is pending
  // after it.
  std::vector<std::string> takeSpokenLines();
  // The program pauses: what stands on the written rows is kept to be said.
  void keepShownLines();

  // What the screen writes is text, read out at the waits, or part of a
  // picture: its rows count as written, its cells are never read out.
  enum class Cells { Text, Picture };
  // While one lives, the screen writes `cells`; then what it wrote before
  // (a question that interrupts a picture's drawing is text again).
  class DrawnAs {
   public:
    DrawnAs(ConsoleScreen& screen, Cells cells);
    ~DrawnAs();
    DrawnAs(const DrawnAs&) = delete;
    DrawnAs& operator=(const DrawnAs&) = delete;

   private:
    ConsoleScreen& screen_;
    Cells before_;
  };

  struct Cursors {
    int row = 1, column = 1;                // screen path
    int displayRow = 1, displayColumn = 1;  // display cursor
    int streamCount = 0;
  };
  Cursors cursors() const;
  void restoreCursors(const Cursors& saved);

 private:
  // The screen path: the fitting rule, then the bytes at the screen-path
  // cursor in the current colours; 29 steps left when `obeyCursorLeft`.
  // `echo`: typed text, said as it is typed rather than as a row written.
  void writeItem(std::string_view text, bool obeyCursorLeft, bool echo = false);
  void screenGlyph(std::uint8_t character);
  void screenCursorLeft();
  // The row below `row`; from the last row the screen scrolls up instead.
  void rowDown(int& row);
  void lineEndScreen();
  void streamGlyph(std::uint8_t character);
  void lineEndDisplay();
  void syncDisplayCursor();
  // Every cell the screen writes goes through here.
  void putCell(int row, int column, Cell cell);
  void scrollUp();

  Platform& platform_;
  Keyboard& keyboard_;
  int foreground_ = 7;
  int background_ = 0;
  Cursors at_;
  SpokenRows spoken_;
  Cells drawing_ = Cells::Text;
  bool echoing_ = false;
};

// The number text of a value: a sign slot ("-" or a blank), then at most 7
// significant digits in plain or exponent notation.
// Rows `firstRow` to `lastRow` blanked from column 1 to 78 on the screen
// path, the way the programs erase a part of their screen.
void eraseRows(ConsoleScreen& screen, int firstRow, int lastRow);

std::string numberText(float value);
std::string repeatChar(int count, std::uint8_t character);
std::string charText(std::uint8_t character);

// Numeric reading of a typed text: leading blanks skipped, an optional
// sign, digits, decimal point and exponent (E or D), or &H / &O numbers;
// reading stops at the first character that cannot continue the number; no
// number at all gives 0.
float numericValue(std::string_view text);

}  // namespace golf
