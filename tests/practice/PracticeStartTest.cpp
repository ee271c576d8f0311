// The practice program's start: title, pause, kavrin.cfg or the player
// choice with its own key wait, and the fanfare.
#include <string>

#include "practice/PracticeHarness.h"

namespace golf::tolvek::testing {
namespace {

class PracticeWithoutConfig : public PracticeHarness {
 protected:
  PracticeWithoutConfig() { fake.files.erase("kavrin.cfg"); }
};

TEST_F(PracticeHarness, StartsWithClsTitleAndPauseThenTheFanfare) {
  fake.setInterpreterColours(0x1F);
  EXPECT_FALSE(run());
  ASSERT_GE(fake.commands().size(), 2u);
  EXPECT_EQ(fake.commands()[0].line, "cls");
  EXPECT_EQ(text(1, 20, 7), " tolvek");
  EXPECT_EQ(fake.cell(1, 21).attribute, 0x1F);  // the user's colours
  EXPECT_EQ(fake.samplesPlayed(), fanfare);
  EXPECT_EQ(fake.commands()[1].line, "plany hit.wav > nul");
  EXPECT_GE(fake.commands()[1].at.count(), 3'000'000'000);
}

TEST_F(PracticeHarness, TheFanfareDrawPicksTheThirdSample) {
  for (float draw : {0.4f, 0.7f}) {
    WipingPlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    Practice run{platform};
    auto scripted = std::make_unique<ScriptedRandom>(std::vector<float>{draw});
    ScriptedRandom* draws = scripted.get();
    run.core.random = std::move(scripted);
    EXPECT_THROW(runPractice(run), ScriptExhausted);
    EXPECT_EQ(platform.samplesPlayed().back(), draw < 0.5f ? "woods" : "glass");
    EXPECT_EQ(draws->seeds, 2);  // the fanfare's and the placement's
  }
}

TEST_F(PracticeWithoutConfig, ShowsThePlayerChoiceBelowTheTitle) {
  EXPECT_FALSE(run());
  EXPECT_EQ(text(1, 20, 7), " tolvek");
  EXPECT_EQ(trimmedRow(8),
            " Please press the number of the sound player program to try");
  EXPECT_EQ(trimmedRow(10), " 1 = wplay");
  EXPECT_EQ(trimmedRow(11), " 2 = plany");
  EXPECT_EQ(trimmedRow(12), " 3 = nusound");
  EXPECT_EQ(practice.state.practiceContext, contextPlayerChoice);
}

TEST_F(PracticeWithoutConfig, YesKeepsThePlayerThenTheFanfareAndTheBall) {
  type("2");
  type("y");
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files["kavrin.cfg"], "plany\r\n");
  EXPECT_EQ(fake.samplesPlayed(), joined({trial, fanfare}));
  EXPECT_EQ(fake.commands()[1].line, "plany aha.wav > nul");
  EXPECT_EQ(trimmedRow(8), "");
  EXPECT_EQ(trimmedRow(3),
            " Enter the number of feet away from the hole that you want to "
            "place the ball");
}

TEST_F(PracticeWithoutConfig, UpperCaseYGoesBackToTheMenu) {
  type("2");
  type("Y");
  type("3");
  type(keys::F1);  // plays the trial again
  type("y");
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files["kavrin.cfg"], "nusound /v:10\r\n");
  EXPECT_EQ(fake.samplesPlayed(), joined({trial, trial, trial, fanfare}));
}

TEST_F(PracticeWithoutConfig, EscThenYesEndsAtOnceWithoutTheFanfare) {
  type(keys::Esc);
  type("y");
  EXPECT_TRUE(run());
  EXPECT_TRUE(fake.samplesPlayed().empty());
  EXPECT_EQ(fake.files.count("kavrin.cfg"), 0u);
  EXPECT_TRUE(screenIsBlank());
}

TEST_F(PracticeWithoutConfig, EscThenAnotherKeyHandsThatKeyOn) {
  type(keys::Esc);
  type("2");  // the answer to the question is the choice's key
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(fake.samplesPlayed(), trial);
  EXPECT_EQ(trimmedRow(15), " Press y to use this sound player");
}

TEST_F(PracticeWithoutConfig, AfterTheChoiceTheRecallKeyStartsTheFirstPutt) {
  type("2");
  type("y");
  place("10");
  type(keys::F1);  // context 3: an ordinary key
  meterStoppedAt(6);
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(7), " putt went  3 feet");
  EXPECT_EQ(practice.state.practiceContext, contextPuttReport);
}

TEST_F(PracticeWithoutConfig, AfterTheChoiceEscThenYesSkipsTheFanfare) {
  type("2");
  type("y");
  place("10");
  type(keys::Esc);
  type("y");
  EXPECT_TRUE(run());
  EXPECT_EQ(fake.samplesPlayed(), joined({trial, fanfare}));
  EXPECT_TRUE(screenIsBlank());
}

TEST_F(PracticeWithoutConfig, AFailedWriteStopsWithTheReason) {
  fake.writeFailure = "Read-only file system";
  type("1");
  type("y");
  try {
    runPractice(practice);
    FAIL() << "the program went on without its configuration file";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("Read-only file system"),
              std::string::npos)
        << error.what();
  }
}

TEST_F(PracticeWithoutConfig, TheNextStartGoesStraightToTheBall) {
  type("1");
  type("y");
  EXPECT_FALSE(run());
  fake.clearRecordings();
  Practice again{fake};
  again.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
  EXPECT_THROW(runPractice(again), ScriptExhausted);
  EXPECT_EQ(again.core.samples.playerCommand, "wplay /q");
  EXPECT_EQ(fake.samplesPlayed(), fanfare);
  EXPECT_EQ(again.state.practiceContext, contextPuttingScreen);
}

}  // namespace
}  // namespace golf::tolvek::testing
