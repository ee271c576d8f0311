// The practice key wait: the recall key by the view on the screen, and a
// "no" or a yes at the sank message's leave question (the question itself
// is in tests/programs, with the range's).
#include <string>

#include "practice/PracticeHarness.h"

namespace golf::tolvek::testing {
namespace {

const char* const readyLine = " press any key when you are ready to putt";

// Where a test wipes the rows of a view as a key arrives, a text found there afterwards can only
// have been written again by the program.
class PracticeKeys : public PracticeHarness {
 protected:
  // A text from column 1 (the rest of the row may hold a test's wipe).
  void expectText(int row, const std::string& expected) {
    EXPECT_EQ(text(row, 1, static_cast<int>(expected.size())), expected)
        << "row " << row;
  }
  // Rows 3 to 5: the practice putting screen's texts.
  void expectPuttingScreen(const std::string& distance,
                           const std::string& strokes) {
    // The closing blanks are part of the comparison, so a longer number or a leftover letter right
    // behind the text fails too.
    expectText(3, " You're On The Green " + distance + " feet From The Pin ");
    expectText(4, " Strokes " + strokes + " ");
    EXPECT_EQ(text(5, 34, 41), readyLine);
  }
};

TEST_F(PracticeKeys, RecallAtTheFirstPuttingScreenShowsItAgain) {
  place("10");
  fake.wipeOnKey(keys::F1, {3, 4, 5});
  type(keys::F1);
  EXPECT_FALSE(run());
  expectPuttingScreen("10", "0");
  EXPECT_EQ(fake.samplesPlayed(), fanfare);  // no putt was struck
}

TEST_F(PracticeKeys, RecallAfterAPuttShowsTheReportAndTheScreenAgain) {
  for (const std::string& key :
       {keys::F1, keys::F2, std::string(";"), std::string("<")}) {
    SCOPED_TRACE(static_cast<int>(key.back()));
    // Each key gets a platform and a program of its own, so the fixture's helpers do not apply and
    // the script is written out in full.
    WipingPlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    Practice run{platform};
    run.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
    platform.typeText("10");
    platform.type(keys::Enter);
    platform.type(" ");
    // Three cue notes, then six meter notes of half a foot each: 6 x 0.5 = 3 feet, which leaves 10
    // - 3 = 7 on the distance line.
    platform.keyDuringNote(3 + 6, " ");  // 3 feet
    platform.wipeOnKey(key, {3, 4, 5, 7});
    platform.type(key);
    // The program is called directly here, so the end of the script arrives as an exception and
    // not as the false of run().
    EXPECT_THROW(runPractice(run), ScriptExhausted);
    EXPECT_EQ(platform.textAt(7, 1, 18), " putt went  3 feet");
    EXPECT_EQ(platform.textAt(3, 1, 40),
              " You're On The Green 7 feet From The Pin");
    EXPECT_EQ(platform.textAt(4, 1, 10), " Strokes 1");
    EXPECT_EQ(platform.textAt(5, 34, 41), readyLine);
    EXPECT_EQ(run.state.puttCount, 1);
  }
}

TEST_F(PracticeKeys, RecallAtTheSankMessageShowsItAgain) {
  place("10");
  // Reading 17 is 8.5 feet, and the ball settles 1 foot short of the hole; reading 2 is the 1 foot
  // that drops it.
  putt(17);
  putt(2);
  fake.wipeOnKey(keys::F1, {5, 7});
  type(keys::F1);
  EXPECT_FALSE(run());
  expectText(5, " You sank the putt in 2 strokes");
  expectText(7, " Press e to exit or any other key to continue");
}

TEST_F(PracticeKeys, TheKeyAfterARecallStillStartsThePutt) {
  place("10");
  type(keys::F1);
  // putt() begins with the ready key. One stroke in the end shows that F1 itself was not taken for
  // that key and that the wait went on after it.
  putt(6);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), " putt went  3 feet");
  EXPECT_EQ(trimmedRow(4), " Strokes 1");
}

TEST_F(PracticeKeys, EscThenNoWritesThePuttingScreenAgainAndWaits) {
  place("10");
  type(keys::Esc);
  fake.wipeOnKey("n", {3, 4, 5});
  type("n");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(practice.state.puttCount, 0);  // "n" did not start the putt
  expectPuttingScreen("10", "0");
}

TEST_F(PracticeKeys, EscThenNoAfterAPuttWritesTheReportAgain) {
  place("10");
  putt(6);
  type(keys::Esc);
  fake.wipeOnKey("x", {3, 4, 5, 7});
  // A key other than "y" counts as a no, not just "n".
  type("x");
  EXPECT_FALSE(run());
  expectText(7, " putt went  3 feet");
  expectPuttingScreen("7", "1");
}

TEST_F(PracticeKeys, EscThenNoAtTheSankMessageAsksAgain) {
  place("2");
  putt(4);
  type(keys::Esc);
  fake.wipeOnKey("n", {5, 7});
  type("n");
  // The "e" ends the program only if the sank message is waiting again. Had "n" counted as its
  // "any other key", a new ball would be asked for and "e" would go to that prompt.
  type("e");
  EXPECT_TRUE(run());
  EXPECT_EQ(fake.samplesPlayed(),
            joined({fanfare, {"hitputt"}, sunk, fanfare}));
}

TEST_F(PracticeKeys, EscThenNoAtTheSankMessageWritesItAgain) {
  place("10");
  putt(17);
  putt(2);
  type(keys::Esc);
  fake.wipeOnKey("n", {5, 7});
  type("n");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  expectText(5, " You sank the putt in 2 strokes");
  expectText(7, " Press e to exit or any other key to continue");
  // The context alone would not prove the return, as it is still SankMessage at the next ball's
  // placement prompt; the two texts above settle it.
  EXPECT_EQ(practice.state.practiceContext, PracticeContext::SankMessage);
}

TEST_F(PracticeKeys, EscThenYesAtTheSankMessageLeavesWithTheFanfare) {
  place("2");
  putt(4);
  type(keys::Esc);
  type("y");
  EXPECT_TRUE(run());
  EXPECT_EQ(fake.samplesPlayed(),
            joined({fanfare, {"hitputt"}, sunk, fanfare}));
  EXPECT_TRUE(screenIsBlank());
}

}  // namespace
}  // namespace golf::tolvek::testing
