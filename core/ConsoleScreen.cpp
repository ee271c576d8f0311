/*
 * Draws text into the platform's cells along two paths that share the cursor state in `at_`. The
 * screen path writes at `row`/`column` in the current colours and takes the display position along
 * with it; the console stream writes at the display position, keeps the colours already in each
 * cell and leaves `row`/`column` alone. Both draw through `putCell`, which also feeds the record
 * of lines to be spoken. Text output passes the keyboard's step boundary before it draws and
 * places the visible cursor when done.
 */
#include "core/ConsoleScreen.h"

#include <algorithm>
#include <string>

#include "core/Keyboard.h"

namespace golf {

namespace {

constexpr std::uint8_t cursorLeft = 29;

}  // namespace

ConsoleScreen::ConsoleScreen(Platform& platform, Keyboard& keyboard)
    : platform_(platform), keyboard_(keyboard) {}

// --- Cursors and colours
// ------------------------------------------------------

void ConsoleScreen::clearScreen() {
  keyboard_.stepBoundary();
  const Cell blank{' ', currentAttribute()};
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      putCell(row, column, blank);
    }
  }
  // `streamCount` is not reset here or in `moveCursor`, so a later stream tab still counts from
  // the text streamed before.
  at_.row = at_.displayRow = 1;
  at_.column = at_.displayColumn = 1;
  syncDisplayCursor();
}

void ConsoleScreen::moveCursor(int row, int column) {
  keyboard_.stepBoundary();
  at_.row = at_.displayRow = row;
  at_.column = at_.displayColumn = column;
  syncDisplayCursor();
}

// Moves only the stream's position; the screen path goes on from its own `row`/`column`. Without a
// visible cursor nothing changes.
void ConsoleScreen::adoptVisibleCursor() {
  std::optional<CursorPosition> cursor = platform_.visibleCursor();
  if (!cursor) return;
  at_.displayRow = cursor->row;
  at_.displayColumn = cursor->column;
  at_.streamCount = cursor->column - 1;
}

void ConsoleScreen::setCursorVisible(bool visible) {
  platform_.showCursor(visible);
}

std::uint8_t ConsoleScreen::readCellAttribute(int row, int column) const {
  return platform_.cellAt(row, column).attribute;
}

// The foreground is kept as 0..31 and the background as 0..7; higher bits are dropped.
// `currentAttribute` moves the foreground's bit 16 to the attribute's top bit: foreground 23 on
// background 1 gives 0x97.
void ConsoleScreen::setColours(int foreground, int background) {
  foreground_ = foreground & 31;
  background_ = background & 7;
}

void ConsoleScreen::adoptUserColours() {
  const int a = readCellAttribute(1, 1);
  // Undoes the packing of `currentAttribute`: 0x97 gives 7 + 16 = 23 and background 1.
  setColours((a & 15) + (a & 128) / 8, (a & 112) / 16);
}

void ConsoleScreen::openStream() { at_.streamCount = 0; }

std::uint8_t ConsoleScreen::currentAttribute() const {
  return static_cast<std::uint8_t>((foreground_ & 15) | (background_ << 4) |
                                   ((foreground_ & 16) != 0 ? 0x80 : 0));
}

ConsoleScreen::Cursors ConsoleScreen::cursors() const { return at_; }

void ConsoleScreen::restoreCursors(const Cursors& saved) {
  at_ = saved;
  syncDisplayCursor();
}

void ConsoleScreen::syncDisplayCursor() {
  // Column 81 is a wrap still pending after a write into column 80; the
  // visible cursor stays on the last column until the next glyph.
  platform_.placeCursor(at_.displayRow,
                        std::min(at_.displayColumn, screenColumns));
}

// --- Screen path
// --------------------------------------------------------------

void ConsoleScreen::writeText(std::string_view text) { writeItem(text, true); }

void ConsoleScreen::writeLine(std::string_view text) {
  writeItem(text, true);
  lineEndScreen();
  syncDisplayCursor();
}

// Code 29 is drawn as a glyph here instead of moving the cursor, and the text stays out of the
// spoken record.
void ConsoleScreen::echoText(std::string_view text) {
  writeItem(text, false, true);
}

// Steps back, blanks the cell, then steps back again because the blank moved the position on.
void ConsoleScreen::eraseEcho() {
  writeItem(charText(cursorLeft), true, true);
  writeItem(" ", true, true);
  writeItem(charText(cursorLeft), true, true);
}

void ConsoleScreen::putCell(int row, int column, Cell cell) {
  platform_.putCell(row, column, cell);
  if (!echoing_) {
    spoken_.written(row, column, cell.character, drawing_ == Cells::Picture);
  }
}

void ConsoleScreen::scrollUp() {
  platform_.scrollUp(currentAttribute());
  spoken_.scrolledUp();
}

std::vector<std::string> ConsoleScreen::takeSpokenLines() {
  return spoken_.take(platform_);
}

void ConsoleScreen::keepShownLines() { spoken_.keepShown(platform_); }

// Remembers the previous kind of drawing, so nested scopes unwind correctly; the screen must
// outlive this object.
ConsoleScreen::DrawnAs::DrawnAs(ConsoleScreen& screen, Cells cells)
    : screen_(screen), before_(screen.drawing_) {
  screen_.drawing_ = cells;
}

ConsoleScreen::DrawnAs::~DrawnAs() { screen_.drawing_ = before_; }

void ConsoleScreen::writeItem(std::string_view text, bool obeyCursorLeft,
                              bool echo) {
  // After the step boundary: a leave question it runs is said as written.
  keyboard_.stepBoundary();
  echoing_ = echo;
  // An item that does not fit in the rest of the row starts on the next
  // one. After a write into column 80 the pending wrap does the same.
  const int columnsLeft = screenColumns + 1 - at_.column;
  // At column 76 five characters still fit, while six start on the next row. An item at column 1
  // is exempt: moving it would gain no room, so a longer one wraps glyph by glyph.
  if (at_.column != 1 && at_.column <= screenColumns &&
      static_cast<int>(text.size()) > columnsLeft) {
    lineEndScreen();
  }
  for (char c : text) {
    const auto character = static_cast<std::uint8_t>(c);
    if (obeyCursorLeft && character == cursorLeft) {
      screenCursorLeft();
    } else {
      screenGlyph(character);
    }
  }
  echoing_ = false;
  at_.displayRow = at_.row;
  at_.displayColumn = at_.column;
  syncDisplayCursor();
}

void ConsoleScreen::screenGlyph(std::uint8_t character) {
  // Wrapping waits for the next glyph, so filling column 80 of the last row does not scroll by
  // itself.
  if (at_.column > screenColumns) lineEndScreen();
  putCell(at_.row, at_.column, Cell{character, currentAttribute()});
  ++at_.column;
}

// Backs over a row's start to the last column of the row above; at the top left corner it does
// nothing.
void ConsoleScreen::screenCursorLeft() {
  if (at_.column > 1) {
    --at_.column;
  } else if (at_.row > 1) {
    --at_.row;
    at_.column = screenColumns;
  }
}

// On the last row the contents scroll and the row number stays; it serves either path's row.
void ConsoleScreen::rowDown(int& row) {
  if (row >= screenRows) {
    scrollUp();
    row = screenRows;
  } else {
    ++row;
  }
}

void ConsoleScreen::lineEndScreen() {
  at_.column = 1;
  rowDown(at_.row);
  at_.displayRow = at_.row;
  at_.displayColumn = at_.column;
}

// --- Console stream
// -----------------------------------------------------------

void ConsoleScreen::streamText(std::string_view text) {
  keyboard_.stepBoundary();
  for (char c : text) streamGlyph(static_cast<std::uint8_t>(c));
  syncDisplayCursor();
}

void ConsoleScreen::streamLine(std::string_view text) {
  streamText(text);
  lineEndDisplay();
  syncDisplayCursor();
}

void ConsoleScreen::streamGlyph(std::uint8_t character) {
  if (at_.displayColumn > screenColumns) {
    // The display wraps; the stream's own count goes on.
    at_.displayColumn = 1;
    rowDown(at_.displayRow);
  }
  // The stream has no colours of its own: the cell's old attribute is written back.
  const Cell old = platform_.cellAt(at_.displayRow, at_.displayColumn);
  putCell(at_.displayRow, at_.displayColumn, Cell{character, old.attribute});
  ++at_.displayColumn;
  ++at_.streamCount;
}

// Unlike a wrap, a line end restarts the stream's count. From a fresh line, 85 characters leave
// the display at column 6 but the count at 85.
void ConsoleScreen::lineEndDisplay() {
  at_.displayColumn = 1;
  rowDown(at_.displayRow);
  at_.streamCount = 0;
}

// --- Either path
// ----------------------------------------------------------------

void ConsoleScreen::put(std::string_view text, OutputPath path) {
  if (path == OutputPath::Screen) {
    writeText(text);
  } else {
    streamText(text);
  }
}

void ConsoleScreen::putLine(std::string_view text, OutputPath path) {
  if (path == OutputPath::Screen) {
    writeLine(text);
  } else {
    streamLine(text);
  }
}

void ConsoleScreen::writeNumber(float value, OutputPath path, bool lineEnd) {
  // The trailing blank belongs to the item, so on the screen path it counts towards whether the
  // number fits in the row.
  const std::string text = numberText(value) + " ";
  if (lineEnd) {
    putLine(text, path);
  } else {
    put(text, path);
  }
}

// A negative count writes no blanks.
void ConsoleScreen::spaces(int count, OutputPath path) {
  put(std::string(static_cast<std::size_t>(std::max(count, 0)), ' '), path);
}

// Pads with real blanks, overwriting what was there; a position already past `column` goes to the
// next line first. The screen path measures from its column: from 10 to 20 takes ten blanks. The
// stream measures from its count instead: after 5 characters, column 20 takes 14.
void ConsoleScreen::tabTo(int column, OutputPath path) {
  keyboard_.stepBoundary();
  if (path == OutputPath::Screen) {
    int blanks = column - at_.column;
    if (at_.column > column) {
      lineEndScreen();
      blanks = column - 1;
    }
    for (int i = 0; i < blanks; ++i) screenGlyph(' ');
    at_.displayRow = at_.row;
    at_.displayColumn = at_.column;
  } else {
    int blanks = column - 1 - at_.streamCount;
    if (at_.streamCount > column - 1) {
      lineEndDisplay();
      blanks = column - 1;
    }
    for (int i = 0; i < blanks; ++i) streamGlyph(' ');
  }
  syncDisplayCursor();
}

void eraseRows(ConsoleScreen& screen, int firstRow, int lastRow) {
  for (int row = firstRow; row <= lastRow; ++row) {
    screen.moveCursor(row, 1);
    // Blanks columns 1 to 78 in the current colours; columns 79 and 80 keep their contents, and
    // the cursor ends at column 79 of the last row erased.
    screen.spaces(78, OutputPath::Screen);
  }
}

}  // namespace golf
