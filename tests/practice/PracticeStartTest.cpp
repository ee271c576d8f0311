// The practice program's start where it differs from the range's (what the
// two share is in tests/programs): the fanfare's draw, the upper-case Y at
// the trial, Esc's answer handed on, and the first ball after a choice.
#include <string>

#include "practice/PracticeHarness.h"

namespace golf::tolvek::testing {
namespace {

class PracticeWithoutConfig : public PracticeHarness {
 protected:
  PracticeWithoutConfig() { fake.files.erase("kavrin.cfg"); }
};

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
  EXPECT_EQ(practice.state.practiceContext, PracticeContext::PuttReport);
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

}  // namespace
}  // namespace golf::tolvek::testing
