/*
 * Drives the core's screen against a fake display of 25 rows by 80 columns and checks the cells,
 * attributes and cursor it leaves behind. Output takes one of two paths: writes start at the
 * screen's own cursor and use its colours, while streamed text starts at the display's cursor and
 * takes each cell's colour as found. moveCursor places both, so most tests call it first, send
 * output, then read the fake. The stream also keeps its own column count, which tabs rely on. Two
 * further tables check how numbers become text and text becomes numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreFixture.h"
#include "core/ConsoleScreen.h"

namespace golf::test {
namespace {

using Screen = CoreTest;

// An attribute byte holds the foreground in its low four bits and the background in the next
// three; the top bit, blink, adds 16 to the foreground. So 0x9E is background 1 and foreground 14
// + 16 = 30.
struct ColourCase {
  std::uint8_t clsAttribute;
  int foreground, background;
  std::uint8_t drawnAttribute;
};

// Before a program sets anything: both paths start at the top left, in
// light grey on black.
TEST(NewScreen, WritesAtTheTopLeftInGreyOnBlack) {
  FakePlatform streamed;
  Core first(streamed);
  first.screen.streamText("s");
  EXPECT_EQ(streamed.cell(1, 1).character, 's');
  FakePlatform written;
  Core second(written);
  second.screen.writeText("w");
  EXPECT_EQ(written.cell(1, 1), (Cell{'w', 0x07}));
  EXPECT_EQ(second.screen.foreground(), 7);
  EXPECT_EQ(second.screen.background(), 0);
}

TEST_F(Screen, StartUpAdoptsTheInterpretersColours) {
  for (const ColourCase& c :
       {ColourCase{0x1F, 15, 1, 0x1F}, ColourCase{0x9E, 30, 1, 0x9E},
        ColourCase{0x07, 7, 0, 0x07}}) {
    SCOPED_TRACE(static_cast<int>(c.clsAttribute));
    FakePlatform platform;
    Core run(platform);
    // Set before setUpScreen, because the screen takes its colours from what the cls run there
    // leaves.
    platform.setInterpreterColours(c.clsAttribute);
    setUpScreen(run);
    EXPECT_EQ(run.screen.foreground(), c.foreground);
    EXPECT_EQ(run.screen.background(), c.background);
    ASSERT_EQ(platform.commands().size(), 1u);
    EXPECT_EQ(platform.commands()[0].line, "cls");
    EXPECT_TRUE(platform.cursorVisible());
    run.screen.writeText("x");
    EXPECT_EQ(platform.cell(1, 1), (Cell{'x', c.drawnAttribute}));
    // Clearing must use the adopted colours as well, so the far corner is checked, which the text
    // above never touched.
    run.screen.clearScreen();
    EXPECT_EQ(platform.cell(25, 80), (Cell{' ', c.drawnAttribute}));
  }
}

// The first place is a blank or a minus, and no zero stands before the point. 9999999 still fits
// in seven digits, while 1e7 needs eight and so turns to an exponent. Minus zero gets the blank.
TEST(NumberText, FollowsTheSignSlotAndSevenDigitRule) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0"},
      {18.0f, " 18"},
      {-2.0f, "-2"},
      {0.25f, " .25"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {1200.0f, " 1200"},
      {1e6f, " 1000000"},
      {1e7f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.00000001234f, " 1.234E-08"},
      {-3.5f, "-3.5"},
      {72.0f, " 72"},
      {9999999.0f, " 9999999"},
      {12.999999f, " 13"},  // rounding carries through the nines
      // ... and through all seven, to a new first digit a place higher
      {0.0099999998f, " .01"},
      {9.9999997e-6f, " .00001"},
      {99999997952.0f, " 1E+11"},
      {0.1f, " .1"},
      {12345665.0f, " 1.234567E+07"},  // an exact half rounds up
      {1.0f / 3.0f, " .3333333"},
      {2.5e-7f, " 2.5E-07"},
      {-0.0f, " 0"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(numberText(value), text) << value;
  }
}

TEST_F(Screen, WriteNumberAddsOneBlankOnEitherPath) {
  screen.moveCursor(3, 1);
  screen.writeNumber(18, OutputPath::Screen);
  // The bar shows where the number ended: sign slot, two digits and one blank fill columns 1 to 4,
  // so it lands in column 5.
  screen.writeText("|");
  EXPECT_EQ(fake.textAt(3, 1, 5), " 18 |");
  screen.moveCursor(4, 1);
  // The last argument asks for a line end, hence the cursor at row 5, column 1.
  screen.writeNumber(-3, OutputPath::Stream, true);
  EXPECT_EQ(fake.textAt(4, 1, 4), "-3  ");
  EXPECT_EQ(fake.cursorRow(), 5);
  EXPECT_EQ(fake.cursorColumn(), 1);
}

TEST_F(Screen, StreamMovesOnlyTheDisplayCursor) {
  screen.moveCursor(23, 16);
  screen.streamText("***** Enter Your Handicap And Strike Enter *****");
  EXPECT_EQ(fake.cursorRow(), 23);
  EXPECT_EQ(fake.cursorColumn(), 64);
  // The 48 streamed characters took the display's cursor from column 16 to 64, but the screen's
  // own stayed at 16. The write therefore covers the first two stars and pulls the display's
  // cursor back to 18.
  screen.writeText("12");
  EXPECT_EQ(fake.textAt(23, 16, 8), "12*** En");
  EXPECT_EQ(fake.cursorColumn(), 18);
}

TEST_F(Screen, StreamKeepsTheCellsAttribute) {
  fake.putCell(2, 5, Cell{'?', 0x4E});
  // Colours 15 on 1 make 0x1F, which only the written "c" below receives.
  screen.setColours(15, 1);
  screen.moveCursor(2, 4);
  screen.streamText("ab");
  EXPECT_EQ(fake.cell(2, 4), (Cell{'a', 0x07}));
  EXPECT_EQ(fake.cell(2, 5), (Cell{'b', 0x4E}));
  screen.moveCursor(2, 4);
  screen.writeText("c");
  EXPECT_EQ(fake.cell(2, 4), (Cell{'c', 0x1F}));
}

TEST_F(Screen, AfterAShellTheStreamGoesOnWhereTheShellLeftTheCursor) {
  screen.clearScreen();
  screen.streamLine(" O K shelling to dos");
  screen.streamLine(" ");
  // The two lines above end on row 3. The shell's first line fills that row, the empty one is row
  // 4, and "ok" leaves the cursor at row 5, column 3.
  fake.shellOutput = "C:\\GOLF>exit\r\n\r\nok";
  fake.runCommand("command", CommandMode::Interactive);
  screen.adoptVisibleCursor();
  EXPECT_EQ(fake.cursorRow(), 5);
  EXPECT_EQ(fake.cursorColumn(), 3);
  screen.streamText("x");
  EXPECT_EQ(fake.textAt(5, 1, 3), "okx");
  // The stream's column count is the cursor's: a tab to 11 adds the rest.
  screen.tabTo(11, OutputPath::Stream);
  screen.streamText("y");
  EXPECT_EQ(fake.textAt(5, 1, 11), "okx       y");
}

TEST_F(Screen, StreamTabCountsOnTheStreamsOwnColumn) {
  screen.moveCursor(5, 3);
  // moveCursor leaves the stream's count at 0, so the tab adds 10 blanks from column 3 and the "x"
  // lands in column 13.
  screen.tabTo(11, OutputPath::Stream);
  screen.streamText("x");
  EXPECT_EQ(fake.cell(5, 13).character, 'x');

  screen.moveCursor(6, 1);
  screen.streamLine("");
  screen.streamText("abcdef");  // line count 6 since the last line end
  screen.moveCursor(7, 3);
  // With a count of 6 the tab adds only 4 blanks, from column 3 to column 7.
  screen.tabTo(11, OutputPath::Stream);
  screen.streamText("y");
  EXPECT_EQ(fake.cell(7, 7).character, 'y');

  // Past the tab column: a line end first, then n - 1 blanks.
  screen.moveCursor(9, 1);
  screen.streamText("0123456789ABC");
  screen.tabTo(5, OutputPath::Stream);
  screen.streamText("z");
  EXPECT_EQ(fake.textAt(10, 1, 5), "    z");
}

TEST_F(Screen, ScreenTabCountsOnTheCursorsColumn) {
  screen.moveCursor(5, 3);
  screen.tabTo(11, OutputPath::Screen);
  screen.writeText("x");
  EXPECT_EQ(fake.cell(5, 11).character, 'x');
  screen.moveCursor(6, 20);
  // Column 20 is already past 11, so the tab goes to column 11 of the next row.
  screen.tabTo(11, OutputPath::Screen);
  screen.writeText("y");
  EXPECT_EQ(fake.cell(7, 11).character, 'y');
}

TEST_F(Screen, ItemThatDoesNotFitStartsOnTheNextRow) {
  screen.moveCursor(4, 76);
  screen.writeText("12345");  // 5 columns left: fits exactly
  EXPECT_EQ(fake.textAt(4, 76, 5), "12345");
  screen.moveCursor(6, 77);
  // The item moves down whole rather than being split, and the four columns it could not use stay
  // blank.
  screen.writeText("abcde");  // 4 columns left
  EXPECT_EQ(fake.textAt(6, 77, 4), "    ");
  EXPECT_EQ(fake.textAt(7, 1, 5), "abcde");
  screen.moveCursor(8, 79);
  screen.writeNumber(123, OutputPath::Screen);  // " 123 " needs 5
  EXPECT_EQ(fake.textAt(9, 1, 5), " 123 ");
  // The console stream does not fit; the display wraps it instead.
  screen.moveCursor(10, 78);
  screen.streamText("wxyz");
  EXPECT_EQ(fake.textAt(10, 78, 3), "wxy");
  EXPECT_EQ(fake.cell(11, 1).character, 'z');
}

TEST_F(Screen, AtColumnOneALongItemWrapsAndTheLastRowDoesNotScroll) {
  screen.moveCursor(25, 1);
  screen.writeText(std::string(80, '#'));
  EXPECT_EQ(fake.rowText(25), std::string(80, '#'));
  EXPECT_EQ(fake.rowText(24), std::string(80, ' '));
  // The cursor rests on column 80 with the wrap pending; wrapping at once would have scrolled row
  // 25 away.
  EXPECT_EQ(fake.cursorColumn(), 80);
  screen.moveCursor(24, 1);
  screen.writeLine(std::string(80, '='));  // the line end after column 80
  screen.writeText("next");
  EXPECT_EQ(fake.textAt(25, 1, 4), "next");
  EXPECT_EQ(fake.rowText(24), std::string(80, '='));
  // The stream too leaves the wrap pending after column 80.
  screen.moveCursor(25, 1);
  screen.streamText(std::string(80, '-'));
  EXPECT_EQ(fake.rowText(24), std::string(80, '='));
  // One more character carries out the pending wrap: the dashes scroll up to row 24 and the plus
  // opens a blank row 25.
  screen.streamText("+");
  EXPECT_EQ(fake.rowText(24), std::string(80, '-'));
  EXPECT_EQ(fake.textAt(25, 1, 2), "+ ");
}

TEST_F(Screen, LineEndOnTheLastRowScrollsUp) {
  screen.moveCursor(1, 1);
  screen.writeText("top");
  screen.moveCursor(25, 1);
  screen.writeLine("bottom");
  EXPECT_EQ(fake.textAt(24, 1, 6), "bottom");
  EXPECT_EQ(fake.rowText(25), std::string(80, ' '));
  EXPECT_EQ(fake.textAt(1, 1, 3), "   ");
  screen.moveCursor(25, 1);
  screen.streamLine("stream");
  EXPECT_EQ(fake.textAt(24, 1, 6), "stream");
  EXPECT_EQ(fake.cursorRow(), 25);
}

TEST_F(Screen, CharacterTwentyNineStepsLeftAndOtherControlsAreGlyphs) {
  screen.moveCursor(3, 10);
  // The step left puts "c" over "b". The literal is split because "\x1dc" would read as a single
  // hex escape.
  screen.writeText(
      "ab\x1d"
      "c\x02\x05");
  EXPECT_EQ(fake.textAt(3, 10, 4), "ac\x02\x05");
  screen.moveCursor(4, 10);
  screen.streamText("a\x1d\x0d\x0a");  // the stream obeys none of them
  EXPECT_EQ(fake.textAt(4, 10, 4), "a\x1d\x0d\x0a");
  screen.moveCursor(5, 10);
  screen.echoText("\x1d");
  EXPECT_EQ(fake.cell(5, 10).character, 0x1d);
  // From column 1 the step goes to the end of the row above, and from the
  // top left corner nowhere.
  screen.moveCursor(7, 1);
  screen.writeText("\x1dz");
  EXPECT_EQ(fake.textAt(6, 80, 1), "z");
  EXPECT_EQ(fake.textAt(7, 1, 1), " ");
  screen.moveCursor(1, 1);
  screen.writeText("\x1dy");
  EXPECT_EQ(fake.textAt(1, 1, 1), "y");
}

TEST_F(Screen, SpacesAndMoveCursor) {
  screen.moveCursor(20, 1);
  screen.writeText(std::string(80, 'x'));
  screen.moveCursor(20, 1);
  screen.spaces(79, OutputPath::Screen);
  EXPECT_EQ(fake.textAt(20, 1, 80), std::string(79, ' ') + "x");
  EXPECT_EQ(fake.cursorColumn(), 80);
  // A negative count writes nothing and does not move the cursor back.
  screen.spaces(-4, OutputPath::Screen);
  EXPECT_EQ(fake.cursorColumn(), 80);
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number, so "1E" gives 1 and text without a number gives 0. D marks an exponent as E does; &H is
// hexadecimal, and &O or a bare & octal.
TEST(NumericValue, ReadsTheNumberAtTheStart) {
  const std::pair<const char*, float> cases[] = {
      {"  18    ", 18.0f},
      {"29.5    ", 29.5f},
      {"-3", -3.0f},
      {"+7x", 7.0f},
      {"1e1", 10.0f},
      {"2D2", 200.0f},
      {"1E", 1.0f},
      {".5", 0.5f},
      {"abc", 0.0f},
      {"", 0.0f},
      {"&H1F", 31.0f},
      {"&O17", 15.0f},
      {"&17", 15.0f},
      {"1 5", 1.0f},
      {"12-", 12.0f},
      {".", 0.0f},
      // Just above the midpoint of 1 and the float after it: read as a
      // double first, it would become the midpoint and round down to 1.
      {"1.0000000596046447754", std::nextafter(1.0f, 2.0f)},
      {"1E-45", std::numeric_limits<float>::denorm_min()},
      // 2^54 + 2^30 + 1, one above a midpoint, in more bits than a double.
      {"&H40000040000001", std::ldexp(1.0f + 0x1p-23f, 54)},
  };
  for (const auto& [text, value] : cases) {
    // Compared exactly, since the rounding cases differ from a wrong result by a single float
    // step, which a tolerance would hide.
    EXPECT_EQ(numericValue(text), value) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace golf::test
