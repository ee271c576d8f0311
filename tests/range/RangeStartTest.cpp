// The range's start where it differs from the practice's (what the two
// share is in tests/programs): a yes in either case, and a "no" at Esc
// that asks again.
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

TEST_F(RangeWithoutConfig, EscThenNoAsksAgain) {
  type("1");
  type(keys::Esc);
  type("n");
  type("y");
  EXPECT_FALSE(run());
  EXPECT_EQ(trimmedRow(25), "");
  EXPECT_EQ(fake.files["kavrin.cfg"], "wplay /q\r\n");
}

}  // namespace
}  // namespace golf::murzel::testing
