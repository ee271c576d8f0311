// The range's start: title, pause, kavrin.cfg or the player choice, and
// the greeting sounds.
#include <string>
#include <vector>

#include "range/RangeHarness.h"

namespace golf::murzel::testing {
namespace {

class RangeWithoutConfig : public RangeHarness {
 protected:
  RangeWithoutConfig() { fake.files.erase("kavrin.cfg"); }
};

const Samples trial{"aha", "golf", "woods", "splash"};

Samples joined(std::vector<Samples> parts) {
  Samples all;
  for (const Samples& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(RangeHarness, StartsWithClsTitleAndPauseThenGreets) {
  fake.setInterpreterColours(0x1F);
  EXPECT_FALSE(run());
  ASSERT_FALSE(fake.commands().empty());
  EXPECT_EQ(fake.commands()[0].line, "cls");
  EXPECT_EQ(text(1, 23, 7), " murzel");
  EXPECT_EQ(fake.cell(1, 24).attribute, 0x1F);  // the user's colours
  EXPECT_EQ(fake.samplesPlayed(), greeting);
  const RecordedCommand& hit = fake.commands()[1];
  EXPECT_EQ(hit.line, "plany hit.wav > nul");
  EXPECT_GE(hit.at.count(), 2'000'000'000);
}

TEST_F(RangeWithoutConfig, ShowsThePlayerChoiceBelowTheTitle) {
  EXPECT_FALSE(run());
  EXPECT_EQ(text(1, 23, 7), " murzel");
  EXPECT_EQ(trimmedRow(8),
            " Please press the number of the sound player program to try");
  EXPECT_EQ(trimmedRow(10), " 1 = wplay");
  EXPECT_EQ(trimmedRow(11), " 2 = plany");
  EXPECT_EQ(trimmedRow(12), " 3 = nusound");
  EXPECT_EQ(range.state.rangeContext, contextPlayerChoice);
  EXPECT_TRUE(fake.samplesPlayed().empty());
}

TEST_F(RangeWithoutConfig, AYesInEitherCaseKeepsThePlayerThenGreets) {
  for (const char* yes : {"y", "Y"}) {
    SCOPED_TRACE(yes);
    FakePlatform platform;
    Range run{platform};
    run.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
    platform.type("2");
    platform.type(yes);
    EXPECT_THROW(runRange(run), ScriptExhausted);
    EXPECT_EQ(platform.files["kavrin.cfg"], "plany\r\n");
    EXPECT_EQ(platform.samplesPlayed(), joined({trial, greeting}));
    EXPECT_EQ(platform.textAt(8, 1, 10), std::string(10, ' '));
    EXPECT_EQ(platform.textAt(14, 4, 18), " Choose Your Club.");
  }
}

TEST_F(RangeWithoutConfig, NoTriesAnotherPlayerAndF1PlaysTheTrialAgain) {
  type("2");
  type("n");
  type("3");
  type(keys::F1);
  type("y");
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.files["kavrin.cfg"], "nusound /v:10\r\n");
  EXPECT_EQ(fake.samplesPlayed(), joined({trial, trial, trial, greeting}));
  EXPECT_EQ(fake.commands()[5].line, "nusound /v:10 aha.wav > nul");
}

TEST_F(RangeWithoutConfig, EscThenYesEndsAtOnceWithoutGreeting) {
  type(keys::Esc);
  type("y");
  EXPECT_TRUE(run());
  EXPECT_TRUE(fake.samplesPlayed().empty());
  EXPECT_EQ(fake.files.count("kavrin.cfg"), 0u);
  EXPECT_EQ(trimmedRow(1), "");
}

TEST_F(RangeWithoutConfig, EscThenNoAsksAgain) {
  type("1");
  type(keys::Esc);
  type("n");
  type("y");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(fake.files["kavrin.cfg"], "wplay /q\r\n");
}

TEST_F(RangeWithoutConfig, AFailedWriteStopsWithTheReason) {
  fake.writeFailure = "No space left on device";
  type("2");
  type("y");
  try {
    runRange(range);
    FAIL() << "the program went on without its configuration file";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("No space left on device"),
              std::string::npos)
        << error.what();
  }
}

TEST_F(RangeWithoutConfig, TheNextStartGoesStraightToTheRange) {
  type("2");
  type("y");
  EXPECT_FALSE(run());

  fake.clearRecordings();
  Range again{fake};
  again.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
  EXPECT_THROW(runRange(again), ScriptExhausted);
  EXPECT_EQ(fake.samplesPlayed(), greeting);
  EXPECT_EQ(again.core.samples.playerCommand, "plany");
  EXPECT_EQ(again.state.rangeContext, contextChoosingClub);
}

}  // namespace
}  // namespace golf::murzel::testing
