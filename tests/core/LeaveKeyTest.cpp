#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/EntryLine.h"
#include "core/KeyWait.h"
#include "core/Keys.h"

namespace golf::test {
namespace {

// Carries no data: its type alone tells the tests that the player chose to leave.
struct PlayerLeft {};

// A leave question like the game's: asks on row 25, waits for y or n.
class LeaveKey : public CoreTest {
 protected:
  KeyWait wait{core};
  std::vector<std::string> answers;

  void SetUp() override {
    core.keyboard.armLeaveKey([this] {
      screen.moveCursor(25, 20);
      screen.streamText(" Do You Wish To Leave This Game? <Y/N>    ");
      for (;;) {
        const KeyPress key = wait.waitKey();
        answers.push_back(key.keyText);
        // The throw skips the rearming below, so the watch stays off once the player has left.
        if (key.keyLower == "y") throw PlayerLeft{};
        if (key.keyLower == "n") break;
      }
      screen.moveCursor(25, 1);
      screen.spaces(70, OutputPath::Screen);
      core.keyboard.rearmLeaveKey();
    });
  }
};

TEST_F(LeaveKey, AnsweredNoTheInterruptedDrawingGoesOnWhereItWas) {
  screen.moveCursor(5, 10);
  // Streamed text moves the display cursor to column 15 but leaves the writing position at 10, so
  // "def" later covers "123". The question moves both, and both must come back.
  screen.streamText("12345");  // the display cursor is ahead of the other
  fake.keyAt(0.0, keys::F10);
  fake.type("n");
  pauseFor(core, 0.1f);
  EXPECT_EQ(answers, std::vector<std::string>{"n"});
  EXPECT_EQ(fake.textAt(25, 20, 10), std::string(10, ' '));
  EXPECT_EQ(fake.cursorRow(), 5);
  EXPECT_EQ(fake.cursorColumn(), 15);
  screen.writeText("def");
  EXPECT_EQ(fake.textAt(5, 10, 5), "def45");
  // The stream's count came back too: its tab still counts from 5.
  screen.moveCursor(7, 1);
  // Five streamed characters put the count at position 6, so the tab to 11 adds five blanks and
  // "t" lands in column 6. A count lost to the question would put it elsewhere.
  screen.tabTo(11, OutputPath::Stream);
  screen.streamText("t");
  EXPECT_EQ(fake.cell(7, 6).character, 't');
  EXPECT_TRUE(core.keyboard.leaveKeyArmed());
}

TEST_F(LeaveKey, TakenDuringAPauseWhichThenEnds) {
  fake.keyAt(0.5, keys::F10);
  fake.type("N");
  pauseFor(core, 1.2f);
  EXPECT_EQ(answers, std::vector<std::string>{"N"});
  EXPECT_GE(fake.seconds(), 1.2);
  EXPECT_FALSE(core.keyboard.keyPending());
}

TEST_F(LeaveKey, DuringTheQuestionF10IsAnOrdinaryKey) {
  fake.keyAt(0.0, keys::F10);
  // The first F10 opened the question; this second one is neither y nor n, so the loop asks on
  // until "n".
  fake.typeKeys({keys::F10, "x", "n"});
  pauseFor(core, 0.1f);
  EXPECT_EQ(answers, (std::vector<std::string>{keys::F10, "x", "n"}));
}

TEST_F(LeaveKey, ATakenF10NeverReachesAKeyWait) {
  fake.typeTogether({keys::F10});
  fake.type("n");
  fake.type("7");
  EXPECT_EQ(wait.waitKey().keyText, "7");
  EXPECT_EQ(answers, std::vector<std::string>{"n"});
}

TEST_F(LeaveKey, UnarmedF10IsAnOrdinaryKey) {
  core.keyboard.disarmLeaveKey();
  fake.type(keys::F10);
  EXPECT_EQ(wait.waitKey().keyCode, 68);
  EXPECT_TRUE(answers.empty());
}

TEST_F(LeaveKey, AnsweredYesUnwindsOutOfTheStep) {
  fake.keyAt(0.2, keys::F10);
  fake.type("Y");
  // The exception passes straight through the pause, which does not finish its second.
  EXPECT_THROW(pauseFor(core, 1.0f), PlayerLeft);
  EXPECT_FALSE(core.keyboard.leaveKeyArmed());
}

TEST_F(LeaveKey, TheEditorKeepsItsTextAcrossTheQuestion) {
  screen.moveCursor(3, 40);
  fake.typeKeys({"a", "b", keys::F10, "n", "c", keys::Enter});
  // The entry comes back padded to eight characters, and the F10 and its answer leave no trace in
  // it.
  EXPECT_EQ(readEntryLine(core), "abc     ");
  EXPECT_EQ(fake.textAt(3, 40, 4), "abc ");
}

TEST_F(LeaveKey, AKeyWaitBlocksInsteadOfSpinning) {
  EXPECT_THROW(core.keyboard.readKey(), ScriptExhausted);
  // The clock has not moved: the read waited without a deadline instead of polling in small steps
  // of time.
  EXPECT_EQ(fake.seconds(), 0.0);
}

// Arming the watch: what came before it is an ordinary key, whether the
// keyboard had already fetched it or it still waited in the platform.
class LeaveKeyArming : public CoreTest {
 protected:
  int questions = 0;
  void arm() {
    core.keyboard.armLeaveKey([this] {
      ++questions;
      core.keyboard.rearmLeaveKey();
    });
  }
};

// The watch is off until a program arms it, and putting it back on after
// a question needs a question to put back.
TEST_F(LeaveKeyArming, OffUntilArmed) {
  EXPECT_FALSE(core.keyboard.leaveKeyArmed());
  core.keyboard.rearmLeaveKey();
  EXPECT_FALSE(core.keyboard.leaveKeyArmed());
  arm();
  EXPECT_TRUE(core.keyboard.leaveKeyArmed());
}

TEST_F(LeaveKeyArming, AnF10StillInThePlatformIsAnOrdinaryKey) {
  fake.keyAt(0.0, "n");
  EXPECT_EQ(core.keyboard.readKey(), "n");
  // Typed in the same instant, but not yet fetched from the platform.
  fake.keyAt(0.0, keys::F10);
  arm();
  pauseFor(core, 0.1f);
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(core.keyboard.readPending(), keys::F10);
  // Reading the old F10 later must not start the question either.
  EXPECT_EQ(questions, 0);
}

TEST_F(LeaveKeyArming, AnF10AlreadyFetchedIsAnOrdinaryKey) {
  fake.keyAt(0.0, keys::F10);
  fake.keyAt(0.0, "a");
  // Asking for a pending key fetches both keys into the keyboard's own queue, ahead of the arming.
  EXPECT_TRUE(core.keyboard.keyPending());
  arm();
  fake.keyAt(0.05, keys::F10);  // this one comes after the arming
  pauseFor(core, 0.1f);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(core.keyboard.readPending(), keys::F10);
  EXPECT_EQ(core.keyboard.readPending(), "a");
  EXPECT_EQ(core.keyboard.readPending(), std::nullopt);
}

TEST_F(LeaveKeyArming, AKeyReadBeforeTheArmingLeavesTheLaterF10Armed) {
  fake.keyAt(0.0, "a");
  fake.keyAt(0.0, "b");
  EXPECT_TRUE(core.keyboard.keyPending());
  arm();
  EXPECT_EQ(core.keyboard.readPending(), "a");
  fake.keyAt(0.0, keys::F10);
  fake.keyAt(0.0, "c");
  // "a" has left the queue, so the later F10 stands where an old key stood. It must still fire:
  // the exemption belongs to the keys present at the arming, not to places in the queue.
  EXPECT_EQ(core.keyboard.readPending(), "b");
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(core.keyboard.readPending(), "c");
}

TEST_F(LeaveKeyArming, OnceTheKeysBeforeTheArmingAreReadTheFirstF10IsTaken) {
  fake.keyAt(0.0, "a");
  EXPECT_TRUE(core.keyboard.keyPending());
  arm();
  EXPECT_EQ(core.keyboard.readPending(), "a");
  fake.keyAt(0.0, keys::F10);
  fake.keyAt(0.0, "c");
  EXPECT_EQ(core.keyboard.readPending(), "c");
  EXPECT_EQ(questions, 1);
}

}  // namespace
}  // namespace golf::test
