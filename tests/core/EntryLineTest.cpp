/*
 * Checks the two line editors by scripting keys on the fake platform, calling the editor, and
 * comparing both the returned text and the cells on the screen. readEntryLine gives back eight
 * characters, padded or cut, while readConsoleLine gives back the line at its typed length. Keys
 * are queued before the call, and each script ends in Enter.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/EntryLine.h"
#include "core/Keys.h"

namespace golf::test {
namespace {

// Screen and result can differ: of twelve characters typed, eleven are shown and the first eight
// returned.
struct EntryCase {
  const char* name;
  std::vector<std::string> keys;  // Enter is added
  std::string result;
  std::string screen;  // row 10 from column 20
};

class EntryLine : public CoreTest {};

TEST_F(EntryLine, EditsAndReturnsEightCharacters) {
  const EntryCase cases[] = {
      {"enter at once", {}, "        ", "        "},
      {"five letters", {"J", "a", "n", "e", "t"}, "Janet   ", "Janet   "},
      {"twelve typed",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c"},
       "12345678",
       "123456789ab "},
      {"delete when empty",
       {keys::Backspace, keys::Left, "x"},
       "x       ",
       "x       "},
      {"backspace then a third",
       {"a", "b", keys::Backspace, "c"},
       "ac      ",
       "ac      "},
      {"left arrow deletes", {"a", "b", keys::Left, "c"}, "ac      ", "ac  "},
      {"other extended keys change nothing",
       {"a", keys::Up, keys::Down, keys::Right, keys::Home, keys::End,
        keys::Delete, keys::F1, keys::F10, "b"},
       "ab      ",
       "ab  "},
      {"full text still deletes",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", keys::Backspace,
        "z", "y"},
       "12345678",
       "123456789az "},
      {"case, digits and controls kept",
       {"x", "Y", "9", " ", "\t", "\x1b", "\x1d"},
       "xY9 \t\x1b\x1d ",
       "xY9 \t\x1b\x1d "},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new platform and core for each row, so that neither cells nor keys carry over from the row
    // before.
    FakePlatform platform;
    Core run(platform);
    run.screen.moveCursor(10, 20);
    std::vector<std::string> keys = c.keys;
    keys.push_back(keys::Enter);
    platform.typeKeys(keys);
    EXPECT_EQ(readEntryLine(run), c.result);
    // The expected string's length decides how many cells are compared, so a four-character entry
    // checks four cells.
    EXPECT_EQ(platform.textAt(10, 20, static_cast<int>(c.screen.size())),
              c.screen);
    EXPECT_TRUE(platform.scriptDone());
  }
}

// Both early keys have arrived by the end of the half-second pause. Were they kept, the result
// would begin with "qw".
TEST_F(EntryLine, TypeAheadNeverReachesTheText) {
  fake.keyAt(0.1, "q");
  fake.keyAt(0.2, "w");
  pauseFor(core, 0.5f);
  screen.moveCursor(5, 5);
  fake.typeKeys({"o", "k", keys::Enter});
  EXPECT_EQ(readEntryLine(core), "ok      ");
  EXPECT_EQ(fake.textAt(5, 5, 3), "ok ");
}

TEST_F(EntryLine, EchoesOnTheScreenPathInTheCurrentColours) {
  screen.setColours(14, 1);
  screen.moveCursor(23, 16);
  screen.streamText("***** Enter Your Handicap And Strike Enter *****");
  fake.typeKeys({"1", "2", keys::Enter});
  EXPECT_EQ(readEntryLine(core), "12      ");
  // Typing starts on the prompt's first star, as streamed text leaves the screen path's cursor at
  // column 16. Two digits replace two stars and the rest stay.
  EXPECT_EQ(fake.textAt(23, 16, 4), "12**");
  // 0x1E is background 1 in the high four bits and foreground 14 in the low four.
  EXPECT_EQ(fake.cell(23, 16), (Cell{'1', 0x1E}));
  EXPECT_EQ(fake.cursorColumn(), 18);
}

TEST_F(EntryLine, ConsoleLineTakesAnyLengthAtTheVisibleCursor) {
  screen.moveCursor(22, 10);
  std::vector<std::string> keys;
  for (char c : std::string("Alexandra Longname-Smith"))
    keys.emplace_back(1, c);
  keys.insert(keys.begin(), keys::Backspace);  // nothing to delete yet
  keys.push_back(keys::Backspace);
  keys.push_back(keys::Left);  // extended keys are not editing keys here
  keys.push_back("h");
  keys.push_back(keys::Enter);
  fake.typeKeys(keys);
  EXPECT_EQ(readConsoleLine(core), "Alexandra Longname-Smith");
  // The name's 24 characters and one blank after them; the last "h" was deleted and typed again.
  EXPECT_EQ(fake.textAt(22, 10, 25), "Alexandra Longname-Smith ");
  // The Backspace on the empty line must not have touched the cell left of the start.
  EXPECT_EQ(fake.textAt(22, 9, 1), " ");
}

// The question before a console line is written through the stream, whose
// cursor (the one the player sees) has moved on where the screen path's
// has not: the typed line follows the question.
TEST_F(EntryLine, ConsoleLineFollowsAQuestionWrittenThroughTheStream) {
  // The question fills columns 10 to 20 of row 21, and " >" then starts row 22, so the name
  // belongs at column 3. An echo at the screen path's cursor would overwrite the question, which
  // the last check rules out.
  screen.moveCursor(21, 10);
  screen.streamLine(" Your name?");
  screen.streamText(" >");
  fake.typeKeys({"A", "l", keys::Enter});
  EXPECT_EQ(readConsoleLine(core), "Al");
  EXPECT_EQ(fake.textAt(22, 1, 5), " >Al ");
  EXPECT_EQ(fake.textAt(21, 10, 12), " Your name? ");
}

}  // namespace
}  // namespace golf::test
