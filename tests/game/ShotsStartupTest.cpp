// The start of a run: the sound-player choice when kavrin.cfg is missing,
// the text page, the title with its samples and the instructions.
#include <string>
#include <vector>

#include "GameHarness.h"
#include "support/SweptPlatform.h"

namespace golf::kavrin::testing {
namespace {

using StartUp = GameHarness;

const std::vector<std::string> trialSamples = {"aha", "golf", "woods",
                                               "splash"};

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(StartUp, WithoutConfigTheFirstScreenIsThePlayerChoice) {
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(8),
            " Please press the number of the sound player program to try");
  EXPECT_EQ(trimmedRow(10), " 1 = wplay");
  EXPECT_EQ(trimmedRow(11), " 2 = plany");
  EXPECT_EQ(trimmedRow(12), " 3 = nusound");
  EXPECT_TRUE(fake.samplesPlayed().empty());
}

TEST_F(StartUp, ChoiceTwoPlaysTheTrialThroughPlanyAndYWritesTheFile) {
  // Y (upper case) is not a yes: the menu comes back and 2 is tried again.
  typeKeys({"2", "Y", "2", "y"});
  EXPECT_FALSE(run());  // the script runs out at the instructions question

  EXPECT_EQ(fake.samplesPlayed(),
            concat({trialSamples, trialSamples, {"hit", "golf", "splash"}}));
  for (const RecordedCommand& command : fake.commands()) {
    if (command.line == "cls") continue;
    EXPECT_EQ(command.line.rfind("plany ", 0), 0u) << command.line;
  }
  ASSERT_GE(fake.commands().size(), 2u);
  EXPECT_EQ(fake.commands()[1].line, "plany aha.wav > nul");
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "plany\r\n");
  EXPECT_EQ(game.core.samples.playerCommand, "plany");
  // The title follows: its question on row 10.
  expectTextAt(10, 22, " Would You Like Instructions? <Y/N>");
}

TEST_F(StartUp, TrialQuestionAndItsReplayKey) {
  typeKeys({"4", "x", keys::Enter, "3", keys::F1});
  EXPECT_FALSE(run());
  // 4, a letter and Enter only bring the menu back; F1 replays the trial.
  EXPECT_EQ(fake.samplesPlayed(), concat({trialSamples, trialSamples}));
  EXPECT_EQ(trimmedRow(15), " Press y to use this sound player");
  EXPECT_EQ(trimmedRow(16),
            " or if you didn't hear anything then press n to try a different "
            "player");
  EXPECT_EQ(fake.files.count("kavrin.cfg"), 0u);
}

TEST_F(StartUp, ConfigStartsStraightAtTheTitleWithItsPlayer) {
  fake.files["kavrin.cfg"] = "   nusound /v:10,ignored\r\nsecond line\r\n";
  EXPECT_FALSE(run());
  ASSERT_FALSE(fake.commands().empty());
  EXPECT_EQ(fake.commands().front().line, "cls");
  EXPECT_EQ(fake.samplesPlayed(),
            (std::vector<std::string>{"hit", "golf", "splash"}));
  EXPECT_EQ(fake.commands().back().line, "nusound /v:10 splash.wav > nul");
}

// Where command lines have no limit (the browser) a kavrin.cfg of 5 MB is
// a command like any other: the title plays its samples through it.
TEST_F(StartUp, AFiveMegabyteConfigWithoutALimitStartsAtTheTitle) {
  fake.commandLimit = std::nullopt;
  const std::string command = "plany " + std::string(5 * 1024 * 1024, 'x');
  fake.files["kavrin.cfg"] = command + "\r\n";
  EXPECT_FALSE(run());
  expectTextAt(10, 22, " Would You Like Instructions? <Y/N>");
  EXPECT_EQ(game.core.samples.playerCommand, command);
  EXPECT_EQ(fake.samplesPlayed(),
            (std::vector<std::string>{"hit", "golf", "splash"}));
  ASSERT_FALSE(fake.commands().empty());
  EXPECT_EQ(fake.commands().back().line, command + " splash.wav > nul");
  EXPECT_EQ(fake.files.at("kavrin.cfg"), command + "\r\n");
}

TEST_F(StartUp, AFailedWriteOfTheConfigStopsTheProgram) {
  fake.writeFailure = "no space left on device";
  typeKeys({"1", "y"});
  EXPECT_THROW(run(), FatalError);
}

TEST_F(StartUp, AnUnreadableConfigFallsBackToTheChoiceWhoseWriteThenFails) {
  fake.files["kavrin.cfg"] = "plany\r\n";
  fake.unreadableFiles["kavrin.cfg"] = "Permission denied";
  fake.writeFailure = "cannot write kavrin.cfg: Permission denied";
  typeKeys({"1", "y"});
  try {
    run();
    FAIL() << "the start went on";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write kavrin.cfg: Permission denied");
  }
  // Said before the choice, whose screen still shows it.
  EXPECT_EQ(trimmedRow(3), " Cannot read kavrin.cfg: Permission denied");
  EXPECT_EQ(trimmedRow(4), " Please choose the sound player again.");
  EXPECT_EQ(trimmedRow(8),
            " Please press the number of the sound player program to try");
  EXPECT_EQ(fake.samplesPlayed(), trialSamples);
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "plany\r\n");
  EXPECT_EQ(fake.files.count("kavrin.cfg.bak"), 0u);
}

// One that is only too long to be read is kept beside the new one, and
// the start goes on to the page and the title.
TEST_F(StartUp, AConfigTooLongToReadIsKeptAsABackupByTheNewChoice) {
  fake.files["kavrin.cfg"] = "plany\r\n";
  fake.unreadableFiles["kavrin.cfg"] = "larger than 131073 bytes";
  fake.files["kavrin.cfg.bak"] = "kept from before\r\n";
  typeKeys({"2", "y"});
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "plany\r\n");
  EXPECT_EQ(fake.unreadableFiles.count("kavrin.cfg"), 0u);
  EXPECT_EQ(fake.files.at("kavrin.cfg.bak.1"), "plany\r\n");
  EXPECT_EQ(fake.files.at("kavrin.cfg.bak"), "kept from before\r\n");
  expectTextAt(10, 22, " Would You Like Instructions? <Y/N>");
}

TEST_F(StartUp, ACommandLongerThanACommandLineCanBeNamesTheConfig) {
  const std::string line(200000, 'x');
  fake.files["kavrin.cfg"] = line + "\r\n";
  try {
    run();
    FAIL() << "the start went on";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "kavrin.cfg: its sound-player command is 200000 characters "
              "long, longer than a command line can be (131052 at most); "
              "delete kavrin.cfg to choose the sound player again");
  }
  EXPECT_TRUE(fake.samplesPlayed().empty());
  EXPECT_EQ(fake.files.at("kavrin.cfg"), line + "\r\n");
}

TEST_F(StartUp, TitleFrameAndThirdSampleByTheDraw) {
  struct Case {
    float draw;
    const char* third;
  };
  for (const Case& c :
       {Case{0.0f, "splash"}, Case{0.34f, "woods"}, Case{0.99f, "glass"}}) {
    FakePlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    Game fresh(platform);
    fresh.core.random =
        std::make_unique<ScriptedRandom>(std::vector<float>{c.draw});
    EXPECT_THROW(runGame(fresh), ScriptExhausted);
    EXPECT_EQ(platform.samplesPlayed(),
              (std::vector<std::string>{"hit", "golf", c.third}));
  }

  withPlayerCommand();
  EXPECT_FALSE(run());
  EXPECT_EQ(glyph(1, 1), 218);
  EXPECT_EQ(text(1, 2, 78), std::string(78, '\xc4'));
  EXPECT_EQ(glyph(1, 80), 191);
  for (int r = 2; r <= 22; ++r) {
    EXPECT_EQ(glyph(r, 1), 179) << r;
    EXPECT_EQ(glyph(r, 80), 179) << r;
  }
  EXPECT_EQ(glyph(23, 1), 192);
  EXPECT_EQ(text(23, 2, 78), std::string(78, '\xc4'));
  EXPECT_EQ(glyph(23, 80), 217);
  expectTextAt(2, 22, " kavrin ");
  expectTextAt(10, 22, " Would You Like Instructions? <Y/N>");
  // The title waits 2.5 s before its first sample.
  EXPECT_GE(fake.commands().at(1).at, std::chrono::milliseconds(2500));
}

TEST_F(StartUp, InstructionsQuestionTakesOnlyYOrN) {
  withPlayerCommand();
  // F10 is not armed yet: an ordinary key, ignored like "x".
  typeKeys({keys::F10, "x", "Y"});
  EXPECT_FALSE(run());
  expectTextAt(4, 12,
               " Welcome to the first tee.  When asked,  you will need to");
  expectTextAt(8, 12, " it will emmulate your golfing abilities.");
  expectTextAt(22, 17, " WHAT? YOU THOUGHT THIS WAS GOING TO BE EASY?");
  expectTextAt(25, 26, " Strike Any Key To Continue");
  // The frame and the title line stay under the page.
  EXPECT_EQ(glyph(2, 1), 179);
  expectTextAt(2, 22, " kavrin");
}

TEST_F(StartUp, AnF10TypedWithTheAnswerIsNotTheLeaveKey) {
  withPlayerCommand();
  // Both in the same instant: the F10 is pending when the watch is armed.
  fake.typeTogether({"n", keys::F10});
  typeEntry("Bob");
  EXPECT_FALSE(run());
  EXPECT_EQ(text(25, 20, 42).find("Leave"), std::string::npos);
  // The name editor's flush threw the F10 away.
  EXPECT_EQ(game.profile.playerName, " Bob    ");
  expectTextAt(7, 19, " What Is Your Handicap  Bob");
}

TEST_F(StartUp, InstructionPageAgainOnF1ThenOnToTheSetUp) {
  withPlayerCommand();
  typeKeys({"y", keys::F1, keys::F10});
  EXPECT_FALSE(run());
  // The question mark is covered by the blank where the name is echoed.
  expectTextAt(5, 20, " What Is Your Name  ");
  expectTextAt(23, 18, "***** Enter Your Name And Strike Enter *****");
}

class InfoPage : public GameHarness {
 protected:
  // No kavrin.cfg: 1 and y choose wplay, then the page.
  void choosePlayerWithPage(const std::string& page) {
    fake.files["kavrin.txt"] = page;
    typeKeys({"1", "y"});
  }
};

TEST_F(InfoPage, ThreeLinesFromRowFiveAndThePrompt) {
  choosePlayerWithPage("first\r\nsecond\r\nthird\r\n");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(4), "");
  EXPECT_EQ(trimmedRow(5), "first");
  EXPECT_EQ(trimmedRow(6), "second");
  EXPECT_EQ(trimmedRow(7), "third");
  expectTextAt(25, 1, "     Press any key ");
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "wplay /q\r\n");
}

TEST_F(InfoPage, AnyKeyEndsThePageAndTheTitleFollowsOnAClearScreen) {
  choosePlayerWithPage("first\r\n");
  type(keys::F1);  // shows the page again
  type("q");
  EXPECT_FALSE(run());
  expectTextAt(10, 22, " Would You Like Instructions? <Y/N>");
  EXPECT_EQ(text(5, 2, 78), std::string(78, ' '));
  EXPECT_EQ(text(25, 1, 19), std::string(19, ' '));
}

// F1 to F5 at the prompt show the page again and wait there again.
TEST_F(InfoPage, AFunctionKeyShowsThePageAgain) {
  for (const std::string& key : {keys::F1, keys::F5}) {
    golf::testing::WipingPlatform platform;
    Game fresh(platform);
    fresh.core.random =
        std::make_unique<ScriptedRandom>(std::vector<float>{0.0f});
    platform.files["kavrin.txt"] = "first\r\n";
    platform.typeKeys({"1", "y", key});
    platform.wipeOnKey(key, {5, 25});
    EXPECT_THROW(runGame(fresh), ScriptExhausted);
    EXPECT_EQ(platform.trimmedRow(5), "first");
    EXPECT_EQ(platform.textAt(25, 1, 19), "     Press any key ");
  }
}

TEST_F(InfoPage, TwentyOneLinesScrollOnceBeforeThePrompt) {
  std::string page;
  for (int i = 1; i <= 21; ++i) page += "line " + std::to_string(i) + "\r\n";
  choosePlayerWithPage(page);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(4), "line 1");
  EXPECT_EQ(trimmedRow(24), "line 21");
  EXPECT_EQ(trimmedRow(25), "     Press any key");
}

TEST_F(InfoPage, AnUnreadablePageIsNoPage) {
  choosePlayerWithPage("first\r\n");
  fake.unreadableFiles["kavrin.txt"] = "Is a directory";
  EXPECT_FALSE(run());
  // No key was asked for: the script ran out at the title's question.
  expectTextAt(10, 22, " Would You Like Instructions? <Y/N>");
  EXPECT_NE(text(25, 1, 19), "     Press any key ");
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "wplay /q\r\n");
}

TEST_F(InfoPage, EmptyOrOverlongPageGoesOnWithoutWaiting) {
  for (const std::string& page : {std::string{}, [] {
                                    std::string p;
                                    for (int i = 1; i <= 22; ++i) p += "x\r\n";
                                    return p;
                                  }()}) {
    FakePlatform platform;
    platform.files["kavrin.txt"] = page;
    platform.typeKeys({"1", "y"});
    Game fresh(platform);
    fresh.core.random =
        std::make_unique<ScriptedRandom>(std::vector<float>{0.0f});
    EXPECT_THROW(runGame(fresh), ScriptExhausted);
    // No key was asked for: the script ran out at the title's question.
    EXPECT_EQ(platform.textAt(10, 22, 35),
              " Would You Like Instructions? <Y/N>");
    EXPECT_NE(platform.textAt(25, 1, 19), "     Press any key ");
  }
}

TEST(KavrinStart, SweepsWhatKilledWritesLeftOfBothFiles) {
  golf::testing::SweptPlatform platform;
  platform.files["kavrin.cfg"] = "plany\r\n";
  Game game(platform);
  game.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
  EXPECT_THROW(runGame(game), ScriptExhausted);  // at the instructions
  EXPECT_EQ(
      platform.swept,
      (std::vector<std::vector<std::string>>{{"kavrin.cfg", "kavrin.sav"}}));
}

}  // namespace
}  // namespace golf::kavrin::testing
