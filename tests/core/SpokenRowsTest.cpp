// What a player who does not see the screen hears: the rule that reads a
// row, and when the rows written are said (at a key wait, never during a
// meter, kept across a pause that wipes them, typed text as it is typed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/EntryLine.h"
#include "core/KeyWait.h"
#include "core/Keys.h"
#include "core/MeterSteps.h"
#include "core/SpokenRows.h"
#include "core/SwingMeter.h"

namespace golf::test {
namespace {

using Lines = std::vector<std::string>;

std::string row80(const std::string& text) {
  std::string row = text;
  row.resize(screenColumns, ' ');
  return row;
}

struct RowCase {
  const char* what;
  std::string cells;
  std::string heard;
};

TEST(SpokenRow, ReadsTheTextOfARowAndLeavesOutPicturesAndRunsOfBlanks) {
  const std::string box = "\xBA";  // the hole panel's double side
  const RowCase cases[] = {
      {"a plain line, blanks around it", "   Choose Your Club.     ",
       "Choose Your Club."},
      {"one blank between words stays", "You Are At No. 1 Tee",
       "You Are At No. 1 Tee"},
      {"a run of blanks parts the pieces, joined by one blank",
       " Woods 1 thru 4     300 to 250 Yards ",
       "Woods 1 thru 4 300 to 250 Yards"},
      {"two blanks are a run", "tee.  When asked,  you",
       "tee. When asked, you"},
      {"box sides are blanks", box + "    You Are At No. 1 Tee" + box,
       "You Are At No. 1 Tee"},
      {"a picture's symbols are blanks",
       "Par 5 \xB3 \x05\x05\x05\x05 \xB2\xB2\xB2 \xF8 \xAF\xAF", "Par 5"},
      {"a piece of signs alone is left out",
       "Pick One:   *****   ---   ( )   Go", "Pick One: Go"},
      {"a piece keeps its signs with its words",
       "***** Enter Your Name And Strike Enter *****",
       "***** Enter Your Name And Strike Enter *****"},
      {"signs that are no text part a piece", "[left]  \\   /  {x}|y~z",
       "left x y z"},
      {"the PC set's letters, in UTF-8",
       "Caf\x82 \x9A"
       "ber \xE0",
       "Caf\xC3\xA9 \xC3\x9C"
       "ber \xCE\xB1"},
      {"currency signs are no letters", "\x9C\x9D   5 \x9B", "5"},
      {"nothing but blanks and boxes", "\xC9\xCD\xCD\xCD\xBB       ", ""},
  };
  for (const RowCase& c : cases) {
    EXPECT_EQ(spokenRow(row80(c.cells)), c.heard) << c.what;
  }
}

// The PC set's letters beyond ASCII, each range by its first and last
// character, each alone between runs of blanks: a piece of its own.
TEST(SpokenRow, EachEndOfTheOtherLettersRangesIsALetter) {
  const std::uint8_t letters[] = {0x80, 0x9A, 0x9F, 0xA7, 0xE0,
                                  0xEB, 0xED, 0xEE, 0xFC, 0xFD};
  std::string cells, heard;
  for (const std::uint8_t c : letters) {
    cells += std::string(1, static_cast<char>(c)) + "   ";
    heard += (heard.empty() ? "" : " ") + utf8Character(c);
  }
  EXPECT_EQ(spokenRow(row80(cells)), heard);
  // Their neighbours outside the ranges are no letters.
  for (const std::uint8_t c :
       {0x7F, 0x9B, 0x9E, 0xA8, 0xDF, 0xEC, 0xEF, 0xFB, 0xFE}) {
    EXPECT_EQ(spokenRow(row80(std::string(1, static_cast<char>(c)))), "")
        << static_cast<int>(c);
  }
}

// A cell off the screen marks no row to be said, not even the row it
// would be on.
TEST(SpokenRowMarks, CellsOffTheScreenMarkNothing) {
  FakePlatform platform;
  platform.putCell(3, 1, Cell{'x', 0x07});  // what row 3 shows
  platform.putCell(25, 1, Cell{'y', 0x07});
  SpokenRows rows;
  rows.written(3, 0, 'a', false);
  rows.written(3, screenColumns + 1, 'a', false);
  rows.written(0, 1, 'a', false);
  rows.written(screenRows + 1, 1, 'a', false);
  EXPECT_EQ(rows.take(platform), Lines{});
  rows.written(3, 1, 'x', false);
  EXPECT_EQ(rows.take(platform), Lines{"x"});
}

TEST(SpokenRow, PictureCellsAreBlanksWhateverTheyHold) {
  std::string cells = row80("On Your Left Is Trees");
  cells[69] = 'O';
  std::bitset<screenColumns> picture;
  picture[69] = true;
  EXPECT_EQ(spokenRow(cells, picture), "On Your Left Is Trees");
  EXPECT_EQ(spokenRow(cells), "On Your Left Is Trees O");
}

class Spoken : public CoreTest {
 protected:
  KeyWait wait{core};

  // What was said at each wait, Screen utterances only.
  std::vector<Lines> screens() const {
    std::vector<Lines> said;
    for (const Utterance& u : fake.utterances()) {
      if (u.kind == SpeechKind::Screen) said.push_back(u.lines);
    }
    return said;
  }
  void at(int row, int column, const std::string& text) {
    screen.moveCursor(row, column);
    screen.streamText(text);
  }
};

TEST_F(Spoken, AtAWaitTheRowsWrittenSinceTheLastInReadingOrder) {
  at(14, 4, " Choose Your Club.");
  at(2, 1, " You Are At No. 1 Tee");
  at(20, 1, "  ");  // written, but blank: nothing to say
  fake.type("x");
  wait.waitKey();
  fake.type("y");
  wait.waitKey();  // nothing written since: nothing said
  at(2, 30, "Distance");
  fake.type("z");
  wait.waitKey();
  // Said once, before the platform is told what the wait is for.
  EXPECT_EQ(screens(), (std::vector<Lines>{
                           {"You Are At No. 1 Tee", "Choose Your Club."},
                           {"You Are At No. 1 Tee Distance"},
                       }));
  EXPECT_EQ(fake.inputsWanted().size(), 3u);
}

TEST_F(Spoken, ARowWrittenAgainWithTheSameTextIsSaidAgain) {
  at(3, 1, " Shot Went 240 Yards.");
  fake.type("x");
  wait.waitKey();
  at(3, 1, " Shot Went 240 Yards.");  // a recall writes the same cells
  fake.type("x");
  wait.waitKey();
  EXPECT_EQ(screens(), (std::vector<Lines>{{"Shot Went 240 Yards."},
                                           {"Shot Went 240 Yards."}}));
}

TEST_F(Spoken, ARowPartlyErasedIsNotSaidAgain) {
  at(5, 36, " Strokes 2 ");
  fake.type("x");
  wait.waitKey();
  at(5, 44, "       ");  // the count erased: " Strokes" is left
  pauseFor(core, 1.0f);
  fake.type("x");
  wait.waitKey();
  EXPECT_EQ(screens(), (std::vector<Lines>{{"Strokes 2"}}));
}

TEST_F(Spoken, AMessageShownForAPauseAndWipedIsStillSaidInItsTurn) {
  at(14, 29, " Pick One of the above:");
  fake.type("9");
  wait.waitKey();
  showNotAChoice(core);  // shown for a moment, then blanked
  at(14, 29, " Pick One of the above:");
  fake.type("1");
  wait.waitKey();
  EXPECT_EQ(
      screens(),
      (std::vector<Lines>{
          {"Pick One of the above:"},
          {"That Is Not A Choice. Please Try Again.", "Pick One of the above:"},
      }));
}

TEST_F(Spoken, RowsThatScrollUpAreReadWhereTheyNowStand) {
  for (int line = 1; line <= 26; ++line) {
    screen.streamLine(" line " + std::to_string(line));
  }
  fake.type("x");
  wait.waitKey();
  const std::vector<Lines> said = screens();
  ASSERT_EQ(said.size(), 1u);
  ASSERT_EQ(said[0].size(), 24u) << "rows 1 to 24; the last one is blank";
  EXPECT_EQ(said[0].front(), "line 3");
  EXPECT_EQ(said[0].back(), "line 26");
}

// A row written just before the screen scrolls is said where it went, and
// the rows that were said before and only moved are not said again.
TEST_F(Spoken, ARowThatScrolledUpIsSaidOnceWhereItWent) {
  at(23, 1, " said before");
  fake.type("x");
  wait.waitKey();
  screen.moveCursor(25, 1);
  screen.streamLine(" first");  // its line end scrolls the screen up
  screen.streamText(" second");
  fake.type("y");
  wait.waitKey();
  EXPECT_EQ(screens(),
            (std::vector<Lines>{{"said before"}, {"first", "second"}}));
  EXPECT_EQ(fake.trimmedRow(22), " said before");
  EXPECT_EQ(fake.trimmedRow(24), " first");
}

TEST_F(Spoken, APictureIsNotReadAndTextAfterItIs) {
  {
    const ConsoleScreen::DrawnAs drawing(screen, ConsoleScreen::Cells::Picture);
    const std::string out = "OUT";
    for (int row = 7; row <= 9; ++row) {
      at(row, 70, out.substr(static_cast<std::size_t>(row - 7), 1));
    }
  }
  at(7, 1, "On Your Left Is Trees");
  fake.type("x");
  wait.waitKey();
  EXPECT_EQ(screens(), (std::vector<Lines>{{"On Your Left Is Trees"}}));
}

TEST_F(Spoken, ALeaveQuestionDuringAPictureIsSaidAsText) {
  core.keyboard.armLeaveKey([this] {
    at(25, 20, " Do You Wish To Leave This Game? <Y/N>");
    wait.waitKey();
    core.keyboard.rearmLeaveKey();
  });
  fake.keyAt(0.0, keys::F10);
  fake.type("n");
  {
    const ConsoleScreen::DrawnAs drawing(screen, ConsoleScreen::Cells::Picture);
    at(7, 70, "\x05");  // the leave key is taken at this step
  }
  EXPECT_EQ(screens(),
            (std::vector<Lines>{{"Do You Wish To Leave This Game? <Y/N>"}}));
}

TEST_F(Spoken, TypedTextIsSaidAsItIsTypedAndBackspaceSaysWhatWent) {
  at(5, 20, " What Is Your Name? ");
  fake.typeText("Al");
  fake.type(keys::Backspace);
  fake.typeText("n ");
  fake.type(keys::Enter);
  EXPECT_EQ(readEntryLine(core), "An      ");
  const std::vector<Utterance> expected{
      {SpeechKind::Screen, {"What Is Your Name?"}},
      {SpeechKind::Typed, {"A"}},
      {SpeechKind::Typed, {"l"}},
      {SpeechKind::Erased, {"l"}},
      {SpeechKind::Typed, {"n"}},
      {SpeechKind::Typed, {" "}},
  };
  EXPECT_EQ(fake.utterances(), expected);
}

TEST_F(Spoken, AQuestionAfterTypedTextIsSaidToo) {
  at(5, 20, " What Is Your Name? ");
  fake.typeText("Al");
  fake.type(keys::Enter);
  readEntryLine(core);
  at(7, 19, " What Is Your Handicap Al? ");
  fake.typeText("9");
  fake.type(keys::Enter);
  readEntryLine(core);
  EXPECT_EQ(screens(), (std::vector<Lines>{{"What Is Your Name?"},
                                           {"What Is Your Handicap Al?"}}));
}

TEST_F(Spoken, NothingDuringAMeterWhatWasWrittenIsSaidAtTheNextWait) {
  at(14, 10, "1 IRON");
  fake.keyDuringNote(3 + 40, " ");
  runSwingMeter(core);
  const std::size_t duringMeter = fake.utterances().size();
  at(2, 1, " Shot Went 180 Yards.");
  fake.type("x");
  wait.waitKey();
  EXPECT_EQ(duringMeter, 0u);
  // In reading order: the report's row 2 before the club's row 14.
  EXPECT_EQ(screens(),
            (std::vector<Lines>{{"Shot Went 180 Yards.", "1 IRON"}}));
}

TEST_F(Spoken, ALeaveQuestionInAMeterIsSaidAndTheMeterGoesOnInSilence) {
  core.keyboard.armLeaveKey([this] {
    at(25, 20, " Do You Wish To Leave This Game? <Y/N>");
    wait.waitKey();
    at(25, 20, std::string(40, ' '));
    core.keyboard.rearmLeaveKey();
  });
  fake.keyDuringNote(3 + 10, keys::F10);
  fake.type("n");
  fake.keyDuringNote(3 + 20, " ");
  runSwingMeter(core);
  EXPECT_EQ(screens(),
            (std::vector<Lines>{{"Do You Wish To Leave This Game? <Y/N>"}}));
  // The meter, the question's wait, the meter again: a backend that
  // speaks cancels the question's words before the notes go on.
  std::vector<InputKind> kinds;
  for (const InputWanted& wanted : fake.inputsWanted()) {
    kinds.push_back(wanted.kind);
  }
  EXPECT_EQ(kinds, (std::vector<InputKind>{InputKind::Meter, InputKind::AnyKey,
                                           InputKind::Meter}));
}

}  // namespace
}  // namespace golf::test
