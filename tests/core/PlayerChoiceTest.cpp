/*
 * Checks how the sound player's command is read from a configuration file, chosen at a menu, kept
 * and used to play samples, all against a scripted platform with virtual time. The plain tests
 * cover the building blocks: the command line, the naming of samples, and the reading of the file
 * with its length limit. The fixtures then build on one another: one runs the menu, the next adds
 * marked screen rows and a hook around the start-up, and the last photographs the screen at the
 * first trial sample. Keys must be scripted before the call that reads them, and a script that
 * runs dry shows that the code was still waiting.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/Keys.h"
#include "core/PlayerChoice.h"
#include "core/SamplePlayer.h"

namespace golf::test {
namespace {

// The parts are joined as they are, with one blank between command and name and nothing trimmed.
// An empty command therefore leaves a leading blank, and " plany " ends up with two blanks before
// the name.
TEST(SampleCommandLine, CommandBlankNameAndEnding) {
  EXPECT_EQ(sampleCommandLine("wplay /q", "golf"), "wplay /q golf.wav > nul");
  EXPECT_EQ(sampleCommandLine("", "clap"), " clap.wav > nul");
  EXPECT_EQ(sampleCommandLine(" plany ", "fh"), " plany  fh.wav > nul");
}

// The sample names the visible meter was told, with the virtual seconds
// of each call ("" when a sample ended).
std::vector<std::pair<std::string, double>> namedSamples(
    const FakePlatform& fake) {
  std::vector<std::pair<std::string, double>> named;
  for (const VisibleMeterEvent& event : fake.visibleMeterEvents()) {
    // Meter events share the same record, so they are passed over here.
    if (event.kind != VisibleMeterEvent::Kind::Sample) continue;
    // The times compared with these are 0, 0.5 and 1 second, which a double holds exactly, so the
    // tests can use plain equality.
    named.emplace_back(event.sample,
                       std::chrono::duration<double>(event.at).count());
  }
  return named;
}

TEST(SamplePlayer, EachSampleIsNamedWhileItPlaysAndUnnamedAfter) {
  FakePlatform fake;
  fake.sampleSeconds = 0.5;
  SamplePlayer samples(fake);
  samples.playerCommand = "wplay /q";
  std::vector<std::string> namedAtCommand;
  // Looks at the newest event at the moment the command runs. This pins the order: the name must
  // be told before the player starts, not merely at the same virtual time.
  fake.onCommand = [&](FakePlatform& platform, const RecordedCommand&) {
    const auto& events = platform.visibleMeterEvents();
    namedAtCommand.push_back(events.empty() ? "(none)" : events.back().sample);
  };
  samples.playSample("splash");
  samples.playSample("pen");
  using Named = std::vector<std::pair<std::string, double>>;
  // Each sample lasts half a second, so the first ends at 0.5, the second begins at that same
  // instant, and it ends at 1.0.
  EXPECT_EQ(namedSamples(fake),
            (Named{{"splash", 0.0}, {"", 0.5}, {"pen", 0.5}, {"", 1.0}}));
  EXPECT_EQ(namedAtCommand, (std::vector<std::string>{"splash", "pen"}));
  EXPECT_EQ(fake.samplesPlayed(), (std::vector<std::string>{"splash", "pen"}));
}

TEST(SamplePlayer, APlayerThatCannotStartStillEndsTheName) {
  FakePlatform fake;
  fake.interpreterMissing = true;
  SamplePlayer samples(fake);
  // The name must be ended on the way out of the exception too. No time passes, so both events
  // stand at 0.0.
  EXPECT_THROW(samples.playSample("clap"), FatalError);
  using Named = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(namedSamples(fake), (Named{{"clap", 0.0}, {"", 0.0}}));
}

TEST(PlayerCommandFile, FirstItemOfTheFirstLine) {
  // Leading blanks are dropped and a comma or the line's end closes the item, while blanks inside
  // it stay. A file with just a line end gives an empty command, which differs from the empty file
  // and the absent one: those give no command at all.
  const std::pair<std::optional<std::string>, std::optional<std::string>>
      cases[] = {
          {"plany\r\n", "plany"},
          {"   nusound /v:10\r\nwplay\r\n", "nusound /v:10"},
          {"wplay /q, plany\r\n", "wplay /q"},
          {"\r\n", ""},
          {"plany", "plany"},
          {"", std::nullopt},
          {std::nullopt, std::nullopt},
      };
  for (const auto& [content, command] : cases) {
    FakePlatform fake;
    // Without content no file is made, which sets the last case apart from the empty file.
    if (content) fake.files[configFileName] = *content;
    EXPECT_EQ(readPlayerCommand(fake).command, command)
        << content.value_or("(none)");
  }
}

TEST(PlayerCommandFile, AFileThatCannotBeReadIsNoCommandAndSaysWhy) {
  FakePlatform fake;
  fake.files[configFileName] = "plany\r\n";
  fake.unreadableFiles[configFileName] = "Permission denied";
  const PlayerCommandFile file = readPlayerCommand(fake);
  EXPECT_EQ(file.command, std::nullopt);
  EXPECT_EQ(file.unreadable, "cannot read kavrin.cfg: Permission denied");
  // A missing or empty file is no command and nothing to say.
  for (const bool empty : {false, true}) {
    FakePlatform other;
    if (empty) other.files[configFileName] = "";
    EXPECT_EQ(readPlayerCommand(other).command, std::nullopt);
    EXPECT_EQ(readPlayerCommand(other).unreadable, std::nullopt);
  }
}

// Every sample's command line must fit what the interpreter can be handed.
TEST(PlayerCommandFile, TheLongestCommandFitsEverySampleLine) {
  const std::size_t longest = longestCommandLine - 19;  // " sinkputt.wav > nul"
  FakePlatform fake;
  fake.files[configFileName] = std::string(longest, 'x') + ",more\r\n";
  const std::optional<std::string> command = readPlayerCommand(fake).command;
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->size(), longest);
  EXPECT_EQ(sampleCommandLine(*command, "sinkputt").size(), longestCommandLine);

  // One character more is refused. The 131053 in the message is that length, so the longest
  // command is 131052 and, with the 19 characters added for the longest sample name, the longest
  // line is 131071.
  fake.files[configFileName] = std::string(longest + 1, 'x') + "\r\n";
  try {
    readPlayerCommand(fake);
    // Records the failure without leaving the test, so the check after the catch still runs.
    ADD_FAILURE() << "a command too long was taken";
  } catch (const FatalError& error) {
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // message begins with the text; what follows it is left open.
    EXPECT_EQ(std::string(error.what())
                  .rfind("kavrin.cfg: its sound-player "
                         "command is 131053 characters",
                         0),
              0u)
        << error.what();
  }
  // A long line whose first item is short is no harm.
  fake.files[configFileName] = "plany," + std::string(300000, 'x') + "\r\n";
  EXPECT_EQ(readPlayerCommand(fake).command, "plany");
}

// The limit is the platform's: a smaller one is kept to the character,
// and where there is none (the browser) a command of any length is taken.
TEST(PlayerCommandFile, TheLimitIsThePlatforms) {
  constexpr std::size_t megabytes5 = 5 * 1024 * 1024;
  struct Case {
    std::optional<std::size_t> limit;
    std::size_t length;
    bool taken;
  };
  // With a limit of 100, the 19 characters for the longest sample leave 81 for the command: 81 is
  // taken and 82 is refused. The last two cases have no limit, so even five megabytes pass.
  const Case cases[] = {
      {100, 100 - 19, true},
      {100, 100 - 18, false},
      {std::nullopt, longestCommandLine, true},
      {std::nullopt, megabytes5, true},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.commandLimit = c.limit;
    fake.files[configFileName] = std::string(c.length, 'x') + "\r\n";
    const std::string label = std::to_string(c.length) + " characters, limit " +
                              (c.limit ? std::to_string(*c.limit) : "none");
    if (c.taken) {
      const std::optional<std::string> command =
          readPlayerCommand(fake).command;
      ASSERT_TRUE(command.has_value()) << label;
      EXPECT_EQ(command->size(), c.length) << label;
    } else {
      EXPECT_THROW(readPlayerCommand(fake), FatalError) << label;
    }
  }
}

// Runs the menu with scripted keys. The rules read keys through the wait object, accept just the
// lower-case y, and have no hooks; tests change the rules before they call choosePlayer.
class ChoosePlayer : public CoreTest {
 protected:
  KeyWait wait{core};
  PlayerChoiceRules rules{[this] { return wait.waitKey(); }, false, nullptr,
                          nullptr};

  // The lengths include the blank after each text, so the padding on both sides is checked as
  // well.
  void expectMenu() {
    EXPECT_EQ(fake.textAt(8, 1, 60),
              " Please press the number of the sound player program to try ");
    EXPECT_EQ(fake.textAt(10, 1, 11), " 1 = wplay ");
    EXPECT_EQ(fake.textAt(11, 1, 11), " 2 = plany ");
    EXPECT_EQ(fake.textAt(12, 1, 13), " 3 = nusound ");
  }
};

// What one trial plays, in this order. Tests below count on there being four: the fifth command of
// a run is the first of its second trial.
const std::vector<std::string> testSamples{"aha", "golf", "woods", "splash"};

TEST_F(ChoosePlayer, TwoPlaysTheTestThroughPlanyAndYKeepsIt) {
  // The number alone starts the trial; the file is written after the y.
  fake.typeKeys({"2", "y"});
  choosePlayer(core, rules);
  EXPECT_EQ(fake.samplesPlayed(), testSamples);
  for (const auto& command : fake.commands()) {
    EXPECT_EQ(command.line.substr(0, 6), "plany ");
    EXPECT_EQ(command.mode, CommandMode::Background);
  }
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "plany\r\n");
  EXPECT_EQ(core.samples.playerCommand, "plany");
  expectMenu();
  EXPECT_EQ(fake.textAt(15, 1, 34), " Press y to use this sound player ");
  EXPECT_EQ(fake.textAt(16, 1, 71),
            " or if you didn't hear anything then press n to try a different "
            "player ");
}

TEST_F(ChoosePlayer, TheTrialNamesEachSampleWhileItPlays) {
  fake.sampleSeconds = 0.25;
  fake.typeKeys({"1", "y"});
  choosePlayer(core, rules);
  std::vector<std::string> names;
  for (const auto& [name, seconds] : namedSamples(fake)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"aha", "", "golf", "", "woods", "",
                                             "splash", ""}));
  // No meter runs during the trial.
  for (const VisibleMeterEvent& event : fake.visibleMeterEvents()) {
    EXPECT_EQ(event.kind, VisibleMeterEvent::Kind::Sample);
  }
}

TEST_F(ChoosePlayer, OtherKeysAtTheMenuRedrawItAndWait) {
  fake.files["kavrin.cfg"] = "old\r\n";
  fake.typeKeys({"4", "q", keys::Enter, keys::F1, "0"});
  // None of these keys chooses a player, so the script runs out while the menu is still waiting.
  // That exception is the expected way out, and the old file must be untouched.
  EXPECT_THROW(choosePlayer(core, rules), ScriptExhausted);
  expectMenu();
  EXPECT_TRUE(fake.samplesPlayed().empty());
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "old\r\n");
}

TEST_F(ChoosePlayer, UpperCaseYChoosesAgainAndRowsFifteenAndSixteenAreErased) {
  // The upper-case Y is not a yes under these rules: it leads back to the menu, where the keys run
  // out.
  fake.typeKeys({"1", "Y"});
  EXPECT_THROW(choosePlayer(core, rules), ScriptExhausted);
  EXPECT_EQ(fake.rowText(15), std::string(80, ' '));
  EXPECT_EQ(fake.rowText(16), std::string(80, ' '));
  expectMenu();
  EXPECT_EQ(fake.files.count("kavrin.cfg"), 0u);
  // A second call on the same platform, whose record goes on. One trial before and two now make 12
  // samples, and command 4 opens the trial of player 3.
  fake.typeKeys({"3", "n", "1", "y"});
  choosePlayer(core, rules);
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "wplay /q\r\n");
  EXPECT_EQ(fake.samplesPlayed().size(), 12u);
  EXPECT_EQ(fake.commands()[4].line, "nusound /v:10 aha.wav > nul");
}

TEST_F(ChoosePlayer, FunctionKeysReplayTheTestWithTheSamePlayer) {
  // The three keys between 2 and y each repeat the trial instead of answering the question, so
  // with the first run there are four trials, 16 samples in all.
  fake.typeKeys({"2", keys::F1, keys::F5, ";", "y"});
  choosePlayer(core, rules);
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) {
    expected.insert(expected.end(), testSamples.begin(), testSamples.end());
  }
  EXPECT_EQ(fake.samplesPlayed(), expected);
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "plany\r\n");
}

TEST_F(ChoosePlayer, TheRangeAlsoTakesAnUpperCaseY) {
  rules.acceptUpperCaseYes = true;
  fake.typeKeys({"2", "Y"});
  choosePlayer(core, rules);
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "plany\r\n");
}

TEST_F(ChoosePlayer, AFailedWriteStopsTheProgram) {
  fake.writeFailure = "disk full";
  fake.typeKeys({"2", "y"});
  // The trial succeeds and the error comes from keeping the answer, so no file may be left behind.
  EXPECT_THROW(choosePlayer(core, rules), FatalError);
  EXPECT_EQ(fake.files.count("kavrin.cfg"), 0u);
}

// Row 1 (a title) and row 25 stand before the start-up looks for the
// player; what the screen keeps of them afterwards, and what the hooks saw.
class LoadOrChoosePlayer : public ChoosePlayer {
 protected:
  LoadOrChoosePlayer() {
    // Row 14 lies between the menu and the question, where neither writes, so its mark tells
    // whether the erasing took place. Rows 24 and 25 stand on either side of the erased area's
    // lower edge.
    for (int row : {1, 14, 24, 25}) {
      screen.moveCursor(row, 1);
      screen.writeText("row " + std::to_string(row));
    }
    rules.onChoiceBegun = [this] {
      // Notes whether the file was still in place when the choice began.
      events.push_back(fake.files.count("kavrin.cfg") ? "begun, file there"
                                                      : "begun");
    };
  }
  std::vector<std::string> events;
};

TEST_F(LoadOrChoosePlayer, AReadableFileIsTheCommandAndNothingIsShown) {
  fake.files["kavrin.cfg"] = "  nusound /v:10\r\n";
  fake.type("2");  // left for the next prompt: nothing asks
  loadOrChoosePlayer(core, rules);
  EXPECT_EQ(core.samples.playerCommand, "nusound /v:10");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fake.samplesPlayed().empty());
  EXPECT_EQ(fake.trimmedRow(14), "row 14");
  // The key typed earlier is still waiting, which proves that the start-up read none.
  EXPECT_EQ(wait.waitKey().keyText, "2");
}

TEST_F(LoadOrChoosePlayer, WithoutAFileTheChoiceThenRowsTwoToTwentyFourErased) {
  for (const char* file : {"(missing)", "", "(unreadable)"}) {
    SCOPED_TRACE(file);
    // Every case gets its own platform and core, since a file or screen left by the one before
    // would decide the next.
    FakePlatform platform;
    Core other{platform};
    KeyWait otherWait{other};
    PlayerChoiceRules otherRules{[&] { return otherWait.waitKey(); }, false,
                                 nullptr, nullptr};
    // Stays false if the hook is never called, so the check below covers that as well. The hook
    // must come before the menu's first row is drawn.
    bool begunBeforeAnyKey = false;
    otherRules.onChoiceBegun = [&] {
      begunBeforeAnyKey =
          platform.samplesPlayed().empty() && platform.trimmedRow(8).empty();
    };
    // Made into a string so that the text is compared; two plain character pointers would compare
    // addresses.
    if (std::string(file) == "") platform.files["kavrin.cfg"] = "";
    if (std::string(file) == "(unreadable)") {
      platform.files["kavrin.cfg"] = "plany\r\n";
      platform.unreadableFiles["kavrin.cfg"] = "Permission denied";
    }
    for (int row : {1, 2, 14, 24, 25}) {
      other.screen.moveCursor(row, 1);
      other.screen.writeText("row " + std::to_string(row));
    }
    platform.typeKeys({"1", "y"});
    loadOrChoosePlayer(other, otherRules);
    EXPECT_TRUE(begunBeforeAnyKey);
    EXPECT_EQ(other.samples.playerCommand, "wplay /q");
    EXPECT_EQ(platform.files.at("kavrin.cfg"), "wplay /q\r\n");
    EXPECT_EQ(platform.trimmedRow(1), "row 1");
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(platform.trimmedRow(row), "") << "row " << row;
    }
    EXPECT_EQ(platform.trimmedRow(25), "row 25");
  }
}

// What the screen showed when the trial's first sample played.
class UnreadableConfig : public LoadOrChoosePlayer {
 protected:
  // Keeps the screen of the first command and ignores later ones, because the notice is erased
  // before the call returns. Row 1 is at index 0, so index 2 is row 3.
  UnreadableConfig() {
    fake.onCommand = [this](FakePlatform& platform, const RecordedCommand&) {
      if (!atTrial.empty()) return;
      for (int row = 1; row <= 25; ++row) {
        atTrial.push_back(platform.trimmedRow(row));
      }
    };
  }
  std::vector<std::string> atTrial;
};

TEST_F(UnreadableConfig, IsSaidAboveTheChoiceAndKeptAsTheFirstFreeBackup) {
  fake.files["kavrin.cfg"] = "plany\r\n";
  fake.unreadableFiles["kavrin.cfg"] = "larger than 131073 bytes";
  fake.files["kavrin.cfg.bak"] = "an older backup";
  fake.typeKeys({"1", "y"});
  loadOrChoosePlayer(core, rules);
  ASSERT_EQ(atTrial.size(), 25u);
  EXPECT_EQ(atTrial[2], " Cannot read kavrin.cfg: larger than 131073 bytes");
  EXPECT_EQ(atTrial[3], " Please choose the sound player again.");
  EXPECT_EQ(atTrial[7],
            " Please press the number of the sound player program to try");
  EXPECT_EQ(atTrial[0], "row 1");
  EXPECT_EQ(core.samples.playerCommand, "wplay /q");
  // Kept before the new choice replaced it, under the first free name,
  // and nothing older replaced.
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "wplay /q\r\n");
  // The plain .bak name is taken, so the copy gets .bak.1. The fake's unreadable mark moves along
  // with the content, which shows that the file was renamed without being read.
  EXPECT_EQ(fake.files.at("kavrin.cfg.bak.1"), "plany\r\n");
  EXPECT_EQ(fake.unreadableFiles.at("kavrin.cfg.bak.1"),
            "larger than 131073 bytes");
  EXPECT_EQ(fake.files.at("kavrin.cfg.bak"), "an older backup");
  EXPECT_EQ(fake.fileEvents,
            (std::vector<std::string>{"keep kavrin.cfg as kavrin.cfg.bak.1",
                                      "write kavrin.cfg"}));
  // What followed the choice erased the notice with it.
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(fake.trimmedRow(row), "") << "row " << row;
  }
}

TEST_F(UnreadableConfig, ALongReasonIsWrappedAtBlanksOverThreeRows) {
  fake.files["kavrin.cfg"] = "plany\r\n";
  std::string reason = "the storage refused it";
  for (int i = 0; i < 20; ++i) reason += " again and again";
  fake.unreadableFiles["kavrin.cfg"] = reason;
  // There is no answer to the question after the trial, so the keys run out there; the screen has
  // been caught by then.
  fake.typeKeys({"2"});
  EXPECT_THROW(loadOrChoosePlayer(core, rules), ScriptExhausted);
  ASSERT_EQ(atTrial.size(), 25u);
  // The whole notice is 366 characters, far more than three rows of at most 78 hold after the
  // leading blank. What is shown must therefore be just its beginning.
  const std::string said = "Cannot read kavrin.cfg: " + reason;
  std::string shown;
  for (int row = 3; row <= 5; ++row) {
    const std::string& text = atTrial[static_cast<std::size_t>(row - 1)];
    EXPECT_LE(text.size(), 79u) << "row " << row;
    ASSERT_EQ(text.rfind(' ', 0), 0u) << "row " << row;
    // The rows are broken at blanks, so putting one blank back between them restores the original
    // text for the comparison.
    shown += (shown.empty() ? "" : " ") + text.substr(1);
  }
  EXPECT_EQ(said.rfind(shown, 0), 0u) << shown;
  EXPECT_GT(shown.size(), 2 * 70u);
  EXPECT_EQ(atTrial[5], " Please choose the sound player again.");
  EXPECT_EQ(atTrial[7],
            " Please press the number of the sound player program to try");
}

// A file that cannot be replaced (a directory, a pipe, a device, one
// without write permission) is said all the same; the write that follows
// the choice stops the program, and nothing is kept or moved.
TEST_F(UnreadableConfig, OneThatCannotBeReplacedIsSaidThenTheWriteStops) {
  // An empty file alone would count as no command and bring no notice; the unreadable entry is
  // what makes the start-up speak.
  fake.files["kavrin.cfg"] = "";
  fake.unreadableFiles["kavrin.cfg"] = "Is a directory";
  fake.writeFailure = "cannot write kavrin.cfg: Is a directory";
  fake.typeKeys({"3", "y"});
  try {
    loadOrChoosePlayer(core, rules);
    FAIL() << "the choice was kept";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write kavrin.cfg: Is a directory");
  }
  ASSERT_EQ(atTrial.size(), 25u);
  EXPECT_EQ(atTrial[2], " Cannot read kavrin.cfg: Is a directory");
  // The mark is still under the old name, so the file was not moved aside before the write failed.
  EXPECT_EQ(fake.unreadableFiles.count("kavrin.cfg"), 1u);
  EXPECT_EQ(fake.files.count("kavrin.cfg.bak"), 0u);
  EXPECT_TRUE(fake.fileEvents.empty());
}

TEST_F(LoadOrChoosePlayer, AProgramsOwnEndingTakesThePlaceOfTheErasing) {
  // With this hook set the start-up leaves the screen alone after the choice: the menu is still on
  // row 8 when it runs, and row 14 keeps its mark.
  rules.afterChoice = [this] {
    events.push_back("after, menu on row " +
                     std::string(fake.trimmedRow(8).empty() ? "-" : "8"));
  };
  fake.typeKeys({"2", "y"});
  loadOrChoosePlayer(core, rules);
  EXPECT_EQ(events,
            (std::vector<std::string>{"begun", "after, menu on row 8"}));
  EXPECT_EQ(fake.trimmedRow(14), "row 14");
  EXPECT_EQ(core.samples.playerCommand, "plany");
}

}  // namespace
}  // namespace golf::test
