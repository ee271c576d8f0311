// The ways out of kavrin: F10's question between any two steps (a meter
// note, the name editor, a key wait), the exit menu on Esc, the shell and
// the farewell.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "GreenPlay.h"
#include "core/ToneOutput.h"
#include "game/LeaveGame.h"

namespace golf::kavrin::testing {
namespace {

const std::string statusLine = "Strike <F10> To Leave This Game";
const std::string leaveQuestion = " Do You Wish To Leave This Game? <Y/N>    ";

class LeaveTest : public GreenHarness {
 protected:
  // F10 just after each putt's sound: nothing between the sound and the
  // roll waits, so the question opens in the pause of the ball's roll.
  void leaveKeyAsTheBallRolls() {
    fake.onCommand = [](FakePlatform& platform,
                        const RecordedCommand& command) {
      if (command.line.find("hitputt") != std::string::npos) {
        platform.keyAt(command.at + std::chrono::milliseconds(1), keys::F10);
      }
    };
  }
  bool screenBlank() const {
    for (int r = 1; r <= 25; ++r) {
      if (trimmedRow(r) != "") return false;
    }
    return true;
  }
};

TEST_F(LeaveTest, FTenAnsweredNoInTheMiddleOfThePuttMeterLetsItGoOn) {
  startRound();
  driveToGreen(1, 20);
  type(" ");
  keyDuringNextNote(3 + 10, keys::F10);  // while note 10 rises
  type("n");
  meterStopAt(30 + 24);  // the stop at reading 30, counted from the cues
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.meterStop, 30);
  EXPECT_EQ(trimmedRow(7), " putt went 15 feet");
  EXPECT_EQ(text(25, 1, 21), std::string(21, ' '));
  EXPECT_EQ(text(25, 22, 4), "Stri");  // the question's status line
  EXPECT_EQ(text(25, 26, 31), statusLine);
  EXPECT_TRUE(game.core.keyboard.leaveKeyArmed());
}

TEST_F(LeaveTest, FTenAnsweredNoDuringTheSwingMeterRestoresTheStatusLine) {
  startRound();
  club("1", "w");
  keyDuringNextNote(3 + 20, keys::F10);
  type("n");
  keyDuringNextNote(3 + 40, " ");  // the swing stops at note 64
  useDraws();
  EXPECT_FALSE(run());  // at the next club prompt
  EXPECT_EQ(game.round.meterStop, 25 + 40 - 1);
  EXPECT_EQ(text(25, 1, 21), std::string(21, ' '));
  EXPECT_EQ(text(25, 22, 31), statusLine);
  EXPECT_TRUE(game.core.keyboard.leaveKeyArmed());
}

TEST_F(LeaveTest, TheQuestionWaitsForYOrNAndTakesFTenAsAnOrdinaryKey) {
  startRound();
  club("1", "w");
  keyDuringNextNote(3 + 20, keys::F10);
  typeKeys({keys::F10, "x"});
  keyDuringNextNote(3 + 40, " ");
  useDraws();
  EXPECT_FALSE(run());  // the question still waits
  EXPECT_EQ(text(25, 20, static_cast<int>(leaveQuestion.size())),
            leaveQuestion);
  EXPECT_EQ(game.round.meterStop, 0);  // the meter has not gone on
}

TEST_F(LeaveTest, UpperCaseNCountsAsNo) {
  startRound();
  club("1", "w");
  keyDuringNextNote(3 + 20, keys::F10);
  type("N");
  keyDuringNextNote(3 + 40, " ");
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(text(25, 22, 31), statusLine);
}

TEST_F(LeaveTest, FTenInTheNameEditorLetsItGoOnWhereItWas) {
  withPlayerCommand();
  type("n");  // no instructions
  fake.typeText("Bo");
  typeKeys({keys::F10, "n"});
  fake.typeText("b");
  type(keys::Enter);
  useDraws();
  EXPECT_FALSE(run());  // at the handicap
  EXPECT_EQ(game.profile.playerName.substr(0, 4), " Bob");
}

TEST_F(LeaveTest, FTenAnsweredYesSaysFarewellAndEnds) {
  startRound();
  club("1", "w");
  keyDuringNextNote(3 + 20, keys::F10);
  type("Y");
  useDraws();
  fake.sampleSeconds = 0.5;
  EXPECT_TRUE(run());
  const auto played = samples();
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(played.end() - 3, played.end()),
            (std::vector<std::string>{"hit", "golf", "splash"}));
  EXPECT_TRUE(screenBlank());
  EXPECT_EQ(fake.files.count("kavrin.sav"), 0u);
}

TEST_F(LeaveTest, TheFarewellsThirdSampleFollowsTheDraw) {
  for (const auto& [draw, sample] :
       {std::pair{0.5f, "woods"}, std::pair{0.99f, "glass"}}) {
    FakePlatform platform;
    Game g{platform};
    auto scripted = std::make_unique<ScriptedRandom>(std::vector<float>{draw});
    g.core.random = std::move(scripted);
    EXPECT_THROW(farewell(g), EndProgram);
    EXPECT_EQ(platform.samplesPlayed(),
              (std::vector<std::string>{"hit", "golf", sample}));
  }
}

TEST_F(LeaveTest, EscWritesTheMenuOnRowTwentyFiveAndWaitsForItsAnswer) {
  startRound();
  type(keys::Esc);
  useDraws();
  EXPECT_FALSE(run());  // the menu waits
  const std::string menu =
      " Press y to exit game s to shell to dos or r to return to game";
  EXPECT_EQ(text(25, 1, static_cast<int>(menu.size())), menu);
  EXPECT_TRUE(game.round.menuShown);
}

TEST_F(LeaveTest, EscAndYAtAKeyWaitSaysFarewell) {
  startRound();
  typeKeys({keys::Esc, "y"});
  useDraws();
  EXPECT_TRUE(run());
  EXPECT_TRUE(screenBlank());
}

TEST_F(LeaveTest, TheShellRunsInteractivelyAndTheGameGoesBackToItsDirectory) {
  startRound();
  const std::string home = fake.directory;
  std::vector<RecordedCommand> shells;
  fake.onCommand = [&](FakePlatform& platform, const RecordedCommand& command) {
    if (command.mode != CommandMode::Interactive) return;
    shells.push_back(command);
    platform.clearRecordings();             // the tones after it, alone
    platform.directory = "/tmp/elsewhere";  // wherever the user went
  };
  typeKeys({keys::Esc, "s"});
  useDraws();
  EXPECT_FALSE(run());  // the club prompt waits again: s is no club

  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0].line,
            "command /k prompt=Type exit to return to the golf game.$_$p$g");
  EXPECT_EQ(fake.directory, home);
  const int counts = toneTicksToCounts(2);
  EXPECT_EQ(fake.tones(),
            (std::vector<RecordedTone>{
                {333, counts}, {444, counts}, {555, counts}, {666, counts}}));
  EXPECT_EQ(text(1, 1, 20), " O K shelling to dos");
  EXPECT_EQ(text(25, 1, 70), std::string(70, ' '));
  EXPECT_TRUE(game.round.menuShown);
}

TEST_F(LeaveTest,
       WhatTheShellLeftStaysOnTheScreenAndOnlyRowTwentyFiveIsBlanked) {
  startRound();
  // The shell starts below the message and the blank line.
  int shellRow = 0, shellColumn = 0;
  fake.onCommand = [&](FakePlatform& platform, const RecordedCommand& command) {
    if (command.mode != CommandMode::Interactive) return;
    shellRow = platform.cursorRow();
    shellColumn = platform.cursorColumn();
  };
  fake.shellOutput =
      "Type exit to return to the golf game.\r\n/home/player/golf>dir\r\n"
      "kavrin.sav\r\n/home/player/golf>exit\r\n";
  typeKeys({keys::Esc, "s"});
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(shellRow, 3);
  EXPECT_EQ(shellColumn, 1);
  EXPECT_EQ(trimmedRow(1), " O K shelling to dos");
  EXPECT_EQ(trimmedRow(2), "");
  EXPECT_EQ(trimmedRow(3), "Type exit to return to the golf game.");
  EXPECT_EQ(trimmedRow(4), "/home/player/golf>dir");
  EXPECT_EQ(trimmedRow(5), "kavrin.sav");
  EXPECT_EQ(trimmedRow(6), "/home/player/golf>exit");
  EXPECT_EQ(text(25, 1, 70), std::string(70, ' '));
}

TEST_F(LeaveTest, AShellThatFillsTheScreenScrollsTheMessageAway) {
  startRound();
  for (int line = 1; line <= 30; ++line) {
    fake.shellOutput += "line " + std::to_string(line) + "\r\n";
  }
  typeKeys({keys::Esc, "s"});
  useDraws();
  EXPECT_FALSE(run());
  // 30 lines and their line ends from row 3: the screen scrolled eight
  // times, the last line end leaving the cursor on row 25.
  EXPECT_EQ(trimmedRow(1), "line 7");
  EXPECT_EQ(trimmedRow(23), "line 29");
  EXPECT_EQ(trimmedRow(24), "line 30");
  EXPECT_EQ(text(25, 1, 70), std::string(70, ' '));
}

TEST_F(LeaveTest, AShellDirectoryThatHasGoneLeavesTheGameWhereItIs) {
  startRound();
  fake.missingDirectories.insert(fake.directory);
  fake.onCommand = [](FakePlatform& platform, const RecordedCommand& command) {
    if (command.mode == CommandMode::Interactive) platform.directory = "/tmp";
  };
  typeKeys({keys::Esc, "s", keys::Esc, "r"});
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.directory, "/tmp");
  EXPECT_EQ(text(25, 22, 31), statusLine);
}

// The leave question is a key wait of its own, and the recall keys act at
// it as at any other: what they bring back is what the putt under way
// allows.
class LeaveDuringAPuttTest : public LeaveTest,
                             public ::testing::WithParamInterface<std::string> {
 protected:
  int count(const std::string& sample) const {
    const auto all = samples();
    return static_cast<int>(std::count(all.begin(), all.end(), sample));
  }
};

// After a putt's report, the next putt's meter is under way when the
// question opens: either recall key abandons that meter and brings back
// the report and the green, and the abandoned putt counts no stroke.
TEST_P(LeaveDuringAPuttTest, ARecallKeyDuringTheNextMeterBringsBackTheReport) {
  const std::string recallKey = GetParam();
  startRound();
  const int shots = driveToGreen(1, 20);
  putt(30);  // 15 feet: the report, and the green again
  type(" ");
  keyDuringNextNote(3 + 10, keys::F10);  // the next meter's note 10
  type(recallKey);
  fake.wipeOnKey(recallKey, {7, 8, 25});
  useDraws();
  EXPECT_FALSE(run());  // at the green's ready wait
  EXPECT_EQ(text(7, 1, 18), " putt went 15 feet");
  EXPECT_EQ(text(8, 22, 41), " press any key when you are ready to putt");
  EXPECT_EQ(text(25, 26, 31), statusLine);
  EXPECT_TRUE(game.core.keyboard.leaveKeyArmed());
  EXPECT_EQ(count("hitputt"), 1);
  EXPECT_EQ(game.round.holeStrokes, shots + 1);
}

// The question opens while a holed putt rolls: a recall key there is an
// ordinary key, the ball stays in the hole and the hole is scored once.
TEST_P(LeaveDuringAPuttTest, ARecallKeyWhileAHoledPuttRollsBringsNoGreenBack) {
  const std::string recallKey = GetParam();
  startRound();
  const int shots = driveToGreen(1, 10);
  leaveKeyAsTheBallRolls();
  putt(20);  // in
  typeKeys({recallKey, "n"});
  keyDuringNextNote(1000, " ");  // stops a runaway meter if a recall putts
  useDraws();
  EXPECT_FALSE(run());  // at the score panel's wait
  const std::vector<std::string> said = fake.spokenLines();
  EXPECT_EQ(std::count(said.begin(), said.end(),
                       "Do You Wish To Leave This Game? <Y/N>"),
            1);
  EXPECT_EQ(count("hitputt"), 1);
  EXPECT_EQ(count("sinkputt"), 1);
  EXPECT_EQ(game.round.holeStrokes, shots + 1);
  EXPECT_EQ(text(1, 27, 28),
            " Your Score On Hole 1 Was " + std::to_string(shots + 1) + " ");
}

// The question opens while the green's first putt rolls, short of the
// hole, before any report: F1 brings back the green, with the ball where
// it stopped, at its ready wait.
TEST_F(LeaveTest, FOneWhileTheFirstPuttRollsBringsBackTheGreen) {
  startRound();
  driveToGreen(1, 20);
  leaveKeyAsTheBallRolls();
  putt(30);  // 15 feet: 5 left
  type(keys::F1);
  fake.wipeOnKey(keys::F1, {1, 8, 25});
  useDraws();
  EXPECT_FALSE(run());
  EXPECT_EQ(text(1, 29, 41), " You're On The Green 5 feet From The Pin ");
  EXPECT_EQ(text(8, 22, 41), " press any key when you are ready to putt");
  EXPECT_EQ(text(25, 26, 31), statusLine);
  EXPECT_TRUE(game.core.keyboard.leaveKeyArmed());
  const std::vector<std::string> played = samples();
  EXPECT_EQ(std::count(played.begin(), played.end(), "hitputt"), 1);
}

INSTANTIATE_TEST_SUITE_P(RecallKeys, LeaveDuringAPuttTest,
                         ::testing::Values(keys::F1, keys::F2),
                         [](const auto& named) {
                           return named.param == keys::F1 ? "F1" : "F2";
                         });

}  // namespace
}  // namespace golf::kavrin::testing
