// The command shell's emulated terminal: the game's cells it starts from,
// what a program's output becomes in PC cells and colours, and the bytes a
// key becomes for the program in the terminal's current modes.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/linux/shell/EmulatedScreen.h"

namespace golf {
namespace {

// Bytes go into an EmulatedScreen through write and come back as PC cells through copyTo, while
// keys go in through key and come back as bytes through takeOutput, which also carries the
// terminal's replies to programs. Each test starts from a grid of its own, usually this blank one
// in light grey on black (0x07), so no screen state passes between tests. Rows and columns count
// from 1. In an attribute byte the low four bits are the foreground, the next three the background
// and the top bit is blink.
CellGrid blankGrid() {
  CellGrid grid;
  grid.fill(0x07);
  return grid;
}

TEST(EmulatedScreen, StartsWithTheGamesCellsAndCursor) {
  CellGrid seed = blankGrid();
  // Every character, in attributes of every colour and with blink.
  for (int i = 0; i < 256; ++i) {
    // The index serves as both character and attribute, so each byte value occurs once in either
    // role. The 256 cells fill three rows of 80 and 16 cells of the fourth: index 255 lands on row
    // 1 + 255 / 80 = 4, column 1 + 255 % 80 = 16.
    seed.at(1 + i / 80, 1 + i % 80) =
        Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
  }
  seed.at(25, 80) = Cell{'#', 0x1E};
  EmulatedScreen screen(seed, 3, 1);
  CellGrid copy = blankGrid();
  screen.copyTo(copy);
  for (int i = 1; i < 255; ++i) {
    EXPECT_EQ(copy.at(1 + i / 80, 1 + i % 80), seed.at(1 + i / 80, 1 + i % 80))
        << "character and attribute " << i;
  }
  // Characters 0 and 255 are blanks, as they are drawn.
  EXPECT_EQ(copy.at(1, 1), (Cell{' ', 0x00}));
  // Just the character turns into a space; the attribute is kept as it was seeded.
  EXPECT_EQ(copy.at(4, 16), (Cell{' ', 0xFF}));
  EXPECT_EQ(copy.at(25, 80), (Cell{'#', 0x1E}));
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(EmulatedScreen, OutputScrollsTheSeededScreenUpFromTheLastRow) {
  CellGrid seed = blankGrid();
  const std::string message = " O K shelling to dos";
  for (std::size_t i = 0; i < message.size(); ++i) {
    seed.at(1, static_cast<int>(i) + 1) =
        Cell{static_cast<std::uint8_t>(message[i]), 0x07};
  }
  EmulatedScreen screen(seed, 3, 1);
  std::string output;
  for (int line = 1; line <= 23; ++line) {
    output += "line " + std::to_string(line) + "\r\n";
  }
  screen.write(output.data(), output.size());
  CellGrid copy = blankGrid();
  screen.copyTo(copy);
  // 23 lines from row 3: the last line end scrolled the message away.
  EXPECT_EQ(copy.at(1, 1).character, ' ');
  EXPECT_EQ(copy.at(2, 6).character, '1');  // "line 1" moved to row 2
  EXPECT_EQ(copy.at(24, 6).character, '2');
  EXPECT_EQ(copy.at(24, 7).character, '3');
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

struct CellCase {
  const char* name;
  std::string output;  // written at row 1, column 1 of a blank screen
  // A wide character takes two columns: the first shows "?", the second is blank, and the text
  // after it continues at column 3.
  int column;          // the cell looked at, on row 1
  Cell expected;
};
// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }

class EmulatedCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(EmulatedCells, OutputBecomesPcCharactersAndColours) {
  const CellCase& c = GetParam();
  CellGrid seed = blankGrid();
  EmulatedScreen screen(seed, 1, 1);
  screen.write(c.output.data(), c.output.size());
  CellGrid copy = blankGrid();
  screen.copyTo(copy);
  // The casts make the message show numbers, as a std::uint8_t would be printed as a character.
  EXPECT_EQ(copy.at(1, c.column), c.expected)
      << "got character " << int(copy.at(1, c.column).character)
      << ", attribute " << int(copy.at(1, c.column).attribute);
}

// ANSI and the PC number red and blue the other way round, so ANSI red 1 becomes 4 and yellow 3
// becomes brown 6. A bright background loses its intensity because the top bit means blink: 101
// gives background 4, hence 0x47. Other colours go to the nearest PC colour. Cube colour 196 is
// 255,0,0, which differs from PC red 170,0,0 by 85 in one channel but from bright red 255,85,85 by
// 85 in two, so it becomes 0x04.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatedCells,
    ::testing::Values(
        CellCase{"PlainText", "abc", 2, {'b', 0x07}},
        CellCase{"BoxDrawing", "\xe2\x95\x94", 1, {0xC9, 0x07}},
        CellCase{"LatinLetter", "\xc3\xa9", 1, {130, 0x07}},
        CellCase{"PictureCharacter", "\xe2\x99\xa3", 1, {5, 0x07}},
        CellCase{"NoBreakSpace", "\xc2\xa0", 1, {255, 0x07}},
        CellCase{"LackingCharacter", "\xe2\x82\xac", 1, {'?', 0x07}},
        CellCase{"WideCharacter", "\xe6\xbc\xa2x", 1, {'?', 0x07}},
        CellCase{"WideCharactersSecondHalf", "\xe6\xbc\xa2x", 2, {' ', 0x07}},
        CellCase{"AfterAWideCharacter", "\xe6\xbc\xa2x", 3, {'x', 0x07}},
        CellCase{"CombiningMarkDropped", "e\xcc\x81z", 1, {'e', 0x07}},
        CellCase{"AnsiRedIsPcRed", "\x1b[31mr", 1, {'r', 0x04}},
        CellCase{"AnsiBlueIsPcBlue", "\x1b[34mb", 1, {'b', 0x01}},
        CellCase{"AnsiYellowIsPcBrown", "\x1b[33my", 1, {'y', 0x06}},
        CellCase{"BrightCyan", "\x1b[96mc", 1, {'c', 0x0B}},
        CellCase{"BoldMakesBright", "\x1b[1;32mg", 1, {'g', 0x0A}},
        CellCase{"BoldDefaultIsWhite", "\x1b[1mw", 1, {'w', 0x0F}},
        CellCase{"Background", "\x1b[44;37mx", 1, {'x', 0x17}},
        CellCase{
            "BrightBackgroundLosesIntensity", "\x1b[101mx", 1, {'x', 0x47}},
        CellCase{"Reverse", "\x1b[7mx", 1, {'x', 0x70}},
        CellCase{"Blink", "\x1b[5;31mx", 1, {'x', 0x84}},
        CellCase{"CubeRedIsNearestPcRed", "\x1b[38;5;196mx", 1, {'x', 0x04}},
        CellCase{
            "CubeOrangeIsNearestBrightRed", "\x1b[38;5;209mx", 1, {'x', 0x0C}},
        CellCase{"GreyRampDarkIsBlack", "\x1b[38;5;233mx", 1, {'x', 0x00}},
        CellCase{"GreyRampMiddleIsDarkGrey", "\x1b[38;5;240mx", 1, {'x', 0x08}},
        CellCase{
            "DirectColourNearestBrown", "\x1b[38;2;160;80;0mx", 1, {'x', 0x06}},
        CellCase{"ResetIsTheTerminalsColours",
                 "\x1b[31;44m\x1b[0mx",
                 1,
                 {'x', 0x07}},
        CellCase{
            "EraseLineTakesTheSeededCellsAway", "abc\r\x1b[K", 2, {' ', 0x07}}),
    [](const auto& cellCase) { return std::string(cellCase.param.name); });

struct KeyCase {
  const char* name;
  std::string modes;  // written by the program before the key
  std::uint32_t code;
  // Needed because the two ranges of numbers overlap: KEY_BACKSPACE is 263, which is also the code
  // point U+0107.
  bool isKeyCode;
  std::string expected;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class EmulatedKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EmulatedKeys, KeysAreEncodedForTheTerminalsModes) {
  const KeyCase& c = GetParam();
  EmulatedScreen screen(blankGrid(), 1, 1);
  screen.write(c.modes.data(), c.modes.size());
  // Drops any reply the mode sequence caused, so that what is compared below comes from the key
  // alone.
  screen.takeOutput();
  screen.key(c.code, c.isKeyCode);
  EXPECT_EQ(screen.takeOutput(), c.expected);
}

// Cursor keys depend on the mode: after "\x1b[?1h" Up sends "\x1bOA" in place of "\x1b[A". Curses
// numbers shifted F1 as F13, which goes out as F1 with the modifier 2 for Shift.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatedKeys,
    ::testing::Values(KeyCase{"Letter", "", 'a', false, "a"},
                      KeyCase{"PcLetterAsUtf8", "", 0xE9, false, "\xc3\xa9"},
                      KeyCase{"Enter", "", '\r', false, "\r"},
                      KeyCase{"CtrlC", "", 3, false, "\x03"},
                      KeyCase{"Backspace", "", KEY_BACKSPACE, true, "\x7f"},
                      KeyCase{"Delete", "", 0x7F, false, "\x7f"},
                      KeyCase{"Escape", "", 0x1B, false, "\x1b"},
                      KeyCase{"Up", "", KEY_UP, true, "\x1b[A"},
                      KeyCase{"UpInApplicationMode", "\x1b[?1h", KEY_UP, true,
                              "\x1bOA"},
                      KeyCase{"Left", "", KEY_LEFT, true, "\x1b[D"},
                      KeyCase{"Home", "", KEY_HOME, true, "\x1b[H"},
                      KeyCase{"PageDown", "", KEY_NPAGE, true, "\x1b[6~"},
                      KeyCase{"Delete key", "", KEY_DC, true, "\x1b[3~"},
                      KeyCase{"F1", "", KEY_F(1), true, "\x1bOP"},
                      KeyCase{"F5", "", KEY_F(5), true, "\x1b[15~"},
                      KeyCase{"ShiftF1", "", KEY_F(13), true, "\x1b[1;2P"},
                      KeyCase{"ShiftTab", "", KEY_BTAB, true, "\x1b[Z"}),
    [](const auto& keyCase) {
      std::string name = keyCase.param.name;
      // Spaces are not allowed in test names. "Delete key" becomes "Deletekey", which still
      // differs from the case named "Delete".
      std::erase(name, ' ');
      return name;
    });

TEST(EmulatedScreen, ALongLineOfKeysIsKeptWhole) {
  EmulatedScreen screen(blankGrid(), 1, 1);
  std::string typed;
  for (int i = 0; i < 500; ++i) typed += static_cast<char>('a' + i % 26);
  // Nothing takes the output while the 500 keys arrive, so they all have to be held, in order,
  // until the one call below. That call also empties the store, as the second one shows.
  for (char c : typed) screen.key(static_cast<unsigned char>(c), false);
  screen.key(KEY_UP, true);
  EXPECT_EQ(screen.takeOutput(), typed + "\x1b[A");
  EXPECT_EQ(screen.takeOutput(), "");
}

TEST(EmulatedScreen, AnswersAProgramsCursorReport) {
  EmulatedScreen screen(blankGrid(), 3, 1);
  // The sequence "\x1b[6n" asks where the cursor is. From row 3, column 1 the two letters move it
  // to column 3, and the reply gives the row first.
  const std::string ask = "ab\x1b[6n";
  screen.write(ask.data(), ask.size());
  EXPECT_EQ(screen.takeOutput(), "\x1b[3;3R");
}

TEST(EmulatedScreen, AProgramHidesTheCursor) {
  EmulatedScreen screen(blankGrid(), 1, 1);
  EXPECT_TRUE(screen.cursorVisible());
  // The 6 is the length of the sequence in bytes, with the escape character counted as one.
  screen.write("\x1b[?25l", 6);
  EXPECT_FALSE(screen.cursorVisible());
  screen.write("\x1b[?25h", 6);
  EXPECT_TRUE(screen.cursorVisible());
}

TEST(EmulatedScreen, AFullScreenProgramLeavesTheShellsScreenAsItWas) {
  EmulatedScreen screen(blankGrid(), 1, 1);
  // "\x1b[?1049h" saves the cursor and switches to the alternate screen, and "\x1b[?1049l" undoes
  // both. Were the text drawn on the shell's own screen, row 1 would begin with "f" and not "k".
  // The cursor returns to row 2, where the line end after "kept" had left it.
  const std::string output =
      "kept\r\n\x1b[?1049h\x1b[2J\x1b[Hfull screen\x1b[?1049l";
  screen.write(output.data(), output.size());
  CellGrid copy = blankGrid();
  screen.copyTo(copy);
  EXPECT_EQ(copy.at(1, 1).character, 'k');
  EXPECT_EQ(copy.at(1, 5).character, ' ');
  EXPECT_EQ(screen.cursorRow(), 2);
}

}  // namespace
}  // namespace golf
