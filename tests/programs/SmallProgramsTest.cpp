// What tolvek and murzel do alike, each case run over both: the start with
// the title and the pause, the sound-player choice with the program's own
// key wait, the leave question on Esc, and the type-ahead their key wait
// drops.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "platform/fake/FakePlatform.h"
#include "practice/Tolvek.h"
#include "range/Murzel.h"
#include "support/ScriptedRandom.h"
#include "support/SweptPlatform.h"

namespace golf::testing {
namespace {

using Samples = std::vector<std::string>;
// The samples each program plays after its start and as it leaves, with a
// draw of 0 for the third one.
const Samples hello{"hit", "golf", "splash"};
const Samples trial{"aha", "golf", "woods", "splash"};

Samples joined(std::vector<Samples> parts) {
  Samples all;
  for (const Samples& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Rows and columns count from 1, as on the screen of 25 rows that the tests read.
struct ScreenText {
  int row, column;
  std::string text;
};

// Holds what differs between the two programs, so that each test is written once and takes its
// texts, times and keys from the parameter. A further program needs a constant of this type and a
// place in the list at the end of the file.
struct SmallProgram {
  std::string name;
  ScreenText title;
  double pauseSeconds;
  // The first question after the start, and the keys that lead from it to
  // the program's first key wait.
  ScreenText firstPrompt;
  // Empty when the first prompt is itself a key wait.
  std::vector<std::string> toFirstKeyWait;
  std::string leaveQuestion;  // on row 25
  // Runs the program with random draws of 0 until it ends (true) or the
  // key script runs out (false).
  std::function<bool(Platform&)> run;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const SmallProgram& program, std::ostream* out) {
  *out << program.name;
}

// Works for any program type that is built from a platform and has core.random. The program lives
// only for this call, so a second run on the same platform starts with fresh state and finds just
// what the platform kept, such as its files.
template <typename Program, typename Run>
bool runWithDrawsOfZero(Platform& platform, Run runProgram) {
  Program program{platform};
  // The draws must be in place before the program runs, because the start already takes one for
  // its third sample.
  program.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
  return runScripted([&] { runProgram(program); });
}

// The first prompt takes a typed number, so the keys place a ball at 10 feet and close the entry
// with Enter; only then does the key wait begin. The leave question starts with a blank, which the
// comparison with the trimmed row keeps.
const SmallProgram tolvekProgram{
    .name = "tolvek",
    .title = {1, 20, " tolvek"},
    .pauseSeconds = 3,
    .firstPrompt = {3, 1,
                    " Enter the number of feet away from the hole that you "
                    "want to place the ball"},
    .toFirstKeyWait = {"1", "0", keys::Enter},
    .leaveQuestion = " do you want to leave the program Y or N",
    .run =
        [](Platform& platform) {
          // runPractice is found through the namespace of its argument, so it needs no qualifier
          // here; the same goes for runRange below.
          return runWithDrawsOfZero<tolvek::Practice>(
              platform,
              [](tolvek::Practice& practice) { runPractice(practice); });
        },
};

const SmallProgram murzelProgram{
    .name = "murzel",
    .title = {1, 23, " murzel"},
    .pauseSeconds = 2,
    .firstPrompt = {14, 4, " Choose Your Club."},
    .toFirstKeyWait = {},
    .leaveQuestion = "Do you want to exit the program Y or N",
    .run =
        [](Platform& platform) {
          return runWithDrawsOfZero<murzel::Range>(
              platform, [](murzel::Range& range) { runRange(range); });
        },
};

// The platform starts without kavrin.cfg, so a test that does not call withPlayerCommand() begins
// at the sound-player choice. Keys are scripted before run(), which reads them until the program
// ends or none are left.
class SmallPrograms : public ::testing::TestWithParam<SmallProgram> {
 protected:
  void withPlayerCommand() { fake.files["kavrin.cfg"] = "plany\r\n"; }
  bool run() { return GetParam().run(fake); }
  void typeToFirstKeyWait() { fake.typeKeys(GetParam().toFirstKeyWait); }

  void expectText(const ScreenText& expected) {
    EXPECT_EQ(fake.textAt(expected.row, expected.column,
                          static_cast<int>(expected.text.size())),
              expected.text)
        << "row " << expected.row;
  }
  void expectBlankScreen() {
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(fake.trimmedRow(row), "") << "row " << row;
    }
  }
  void expectPlayerMenu() {
    EXPECT_EQ(fake.trimmedRow(8),
              " Please press the number of the sound player program to try");
    EXPECT_EQ(fake.trimmedRow(10), " 1 = wplay");
    EXPECT_EQ(fake.trimmedRow(11), " 2 = plany");
    EXPECT_EQ(fake.trimmedRow(12), " 3 = nusound");
  }

  FakePlatform fake;
};

TEST_P(SmallPrograms, StartWithClsTheTitleAndThePauseThenTheSamples) {
  withPlayerCommand();
  fake.setInterpreterColours(0x1F);
  EXPECT_FALSE(run());
  const ScreenText& title = GetParam().title;
  expectText(title);
  // The title's text opens with a blank, so one column further on is its first letter. It has to
  // carry the colours the interpreter was set to.
  EXPECT_EQ(fake.cell(title.row, title.column + 1).attribute, 0x1F);
  EXPECT_EQ(fake.samplesPlayed(), hello);
  // Stops the test here if there are too few commands, since the lines below index into them.
  ASSERT_GE(fake.commands().size(), 2u);
  EXPECT_EQ(fake.commands()[0].line, "cls");
  EXPECT_EQ(fake.commands()[1].line, "plany hit.wav > nul");
  // The sample's command is stamped with the time it was given, which measures the pause: from 3
  // to below 3.2 seconds for tolvek, from 2 to below 2.2 for murzel.
  const double firstSampleAt =
      std::chrono::duration<double>(fake.commands()[1].at).count();
  EXPECT_GE(firstSampleAt, GetParam().pauseSeconds);
  EXPECT_LT(firstSampleAt, GetParam().pauseSeconds + 0.2);
  expectText(GetParam().firstPrompt);
}

TEST_P(SmallPrograms, TheStartSweepsWhatKilledWritesLeftOfBothFiles) {
  SweptPlatform platform;
  platform.files["kavrin.cfg"] = "plany\r\n";
  EXPECT_FALSE(GetParam().run(platform));
  EXPECT_EQ(
      platform.swept,
      (std::vector<std::vector<std::string>>{{"kavrin.cfg", "kavrin.sav"}}));
}

TEST_P(SmallPrograms, WithoutTheFileTheChoiceStandsBelowTheTitle) {
  EXPECT_FALSE(run());
  expectText(GetParam().title);
  expectPlayerMenu();
  EXPECT_TRUE(fake.samplesPlayed().empty());
}

TEST_P(SmallPrograms, AYesKeepsThePlayerErasesTheChoiceAndGoesOn) {
  // The digit tries a player and plays the trial, the "y" keeps it. Command 0 is the cls of the
  // start, so command 1 is the trial's first sample.
  fake.typeKeys({"2", "y"});
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files["kavrin.cfg"], "plany\r\n");
  EXPECT_EQ(fake.samplesPlayed(), joined({trial, hello}));
  EXPECT_EQ(fake.commands()[1].line, "plany aha.wav > nul");
  for (int row : {8, 10, 12}) {
    EXPECT_EQ(fake.trimmedRow(row), "") << "row " << row;
  }
  expectText(GetParam().title);
  expectText(GetParam().firstPrompt);
}

// A kavrin.cfg that is there but cannot be read is said below the title,
// above the choice, and kept as a backup when the choice replaces it.
TEST_P(SmallPrograms, AnUnreadableFileIsSaidWithTheChoiceAndKeptAsABackup) {
  fake.files["kavrin.cfg"] = "plany\r\n";
  fake.unreadableFiles["kavrin.cfg"] = "larger than 131073 bytes";
  EXPECT_FALSE(run());
  expectText(GetParam().title);
  EXPECT_EQ(fake.trimmedRow(3),
            " Cannot read kavrin.cfg: larger than 131073 bytes");
  EXPECT_EQ(fake.trimmedRow(4), " Please choose the sound player again.");
  expectPlayerMenu();

  fake.typeKeys({"3", "y"});
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files.at("kavrin.cfg"), "nusound /v:10\r\n");
  EXPECT_EQ(fake.files.at("kavrin.cfg.bak"), "plany\r\n");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(fake.trimmedRow(row).find("kavrin.cfg"), std::string::npos)
        << "row " << row;
  }
  expectText(GetParam().firstPrompt);
}

TEST_P(SmallPrograms, TheRecallKeysPlayTheTrialAgain) {
  // During the choice F1 and the keys that share its code are ordinary
  // keys, and F1 to F5 play the trial again.
  fake.typeKeys({"3", keys::F1, keys::F2, ";", "<", keys::F5, "y"});
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files["kavrin.cfg"], "nusound /v:10\r\n");
  // Six trials: one for the "3" and one for each of the five keys before the "y".
  EXPECT_EQ(fake.samplesPlayed(),
            joined({trial, trial, trial, trial, trial, trial, hello}));
}

TEST_P(SmallPrograms, EscThenYesDuringTheChoiceEndsAtOnce) {
  // The "y" answers the leave question and must not be taken as a yes to a player, so no file may
  // be written.
  fake.typeKeys({keys::Esc, "y"});
  EXPECT_TRUE(run());
  EXPECT_TRUE(fake.samplesPlayed().empty());
  // count() looks without adding; reading the entry with [] would create it.
  EXPECT_EQ(fake.files.count("kavrin.cfg"), 0u);
  expectBlankScreen();
}

TEST_P(SmallPrograms, AFailedWriteOfTheChoiceStopsWithTheReason) {
  fake.writeFailure = "No space left on device";
  fake.typeKeys({"2", "y"});
  // Caught by hand because the message has to be checked as well as the type. FAIL() is reached
  // only if run() returns normally, and an exception of another type passes through and fails the
  // test.
  try {
    run();
    FAIL() << "the program went on without its configuration file";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("No space left on device"),
              std::string::npos)
        << error.what();
  }
}

TEST_P(SmallPrograms, TheNextStartGoesStraightOnWithThePlayerChosen) {
  fake.typeKeys({"1", "y"});
  EXPECT_FALSE(run());
  // The platform stays the same, so the file written by the first run is still there for the
  // second. Clearing the recordings makes the samples and the command numbers below count from the
  // second start.
  fake.clearRecordings();
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.samplesPlayed(), hello);
  EXPECT_EQ(fake.commands()[1].line, "wplay /q hit.wav > nul");
  expectText(GetParam().firstPrompt);
  EXPECT_EQ(fake.trimmedRow(8), "");
}

TEST_P(SmallPrograms, EscAsksWhetherToLeaveOnRow25) {
  withPlayerCommand();
  typeToFirstKeyWait();
  fake.type(keys::Esc);
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.trimmedRow(25), GetParam().leaveQuestion);
}

TEST_P(SmallPrograms, AYesInEitherCaseLeavesWithTheSamples) {
  for (const char* yes : {"y", "Y"}) {
    SCOPED_TRACE(yes);
    // The first answer ends its run with samples of its own, so each answer gets a fresh platform.
    // The samples then read hello twice: once for the start, once for leaving.
    FakePlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    platform.typeKeys(GetParam().toFirstKeyWait);
    platform.typeKeys({keys::Esc, yes});
    EXPECT_TRUE(GetParam().run(platform));
    EXPECT_EQ(platform.samplesPlayed(), joined({hello, hello}));
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(platform.trimmedRow(row), "") << "row " << row;
    }
  }
}

TEST_P(SmallPrograms, TheLeaveQuestionDropsEveryKeyTypedAhead) {
  withPlayerCommand();
  typeToFirstKeyWait();
  std::vector<std::string> typedAhead{keys::Esc};
  typedAhead.insert(typedAhead.end(), 30, "y");
  // The Esc and the 30 "y" keys arrive as one burst. The Esc raises the question, and the rest
  // must be thrown away before it reads an answer; a single "y" left over would end the program
  // and make run() return true.
  fake.typeTogether(typedAhead);
  // Typed apart from the burst, so this key is still there to answer the question, which then
  // disappears from row 25.
  fake.type("n");
  EXPECT_FALSE(run());  // no "y" answered the question
  EXPECT_EQ(fake.samplesPlayed(), hello);
  EXPECT_EQ(fake.trimmedRow(25), "");
}

TEST_P(SmallPrograms, TheKeyWaitDropsEveryKeyTypedAhead) {
  withPlayerCommand();
  typeToFirstKeyWait();
  // The recall key brings the view back and the wait starts over.
  std::vector<std::string> typedAhead{keys::F1};
  // Had one of these Esc keys survived the recall, the leave question would stand on row 25 when
  // the script runs out.
  typedAhead.insert(typedAhead.end(), 30, keys::Esc);
  fake.typeTogether(typedAhead);
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.trimmedRow(25), "");  // no Esc got through
  EXPECT_EQ(fake.samplesPlayed(), hello);
}

// The last argument names each case after its program, so a failure says which one broke.
// GoogleTest accepts only letters, digits and underscores there, which binds the name field of
// SmallProgram.
INSTANTIATE_TEST_SUITE_P(
    TolvekAndMurzel, SmallPrograms,
    ::testing::Values(tolvekProgram, murzelProgram),
    [](const ::testing::TestParamInfo<SmallProgram>& param) {
      return param.param.name;
    });

}  // namespace
}  // namespace golf::testing
