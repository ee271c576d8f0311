// What murzel tells the platform it waits for: the club's two keys, its
// meter, the report's e and the exit question.
#include <string>
#include <vector>

#include "range/RangeHarness.h"

namespace golf::murzel::testing {
namespace {

using Wanted = std::vector<InputWanted>;

const InputWanted clubNumber{
    InputKind::OneOfKeys, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "p"}};
const InputWanted ironOrWood{InputKind::OneOfKeys, {"i", "w"}};
const InputWanted meter{InputKind::Meter, {}};

class InputWantedInMurzel : public RangeHarness {};

TEST_F(InputWantedInMurzel, AClubThenItsMeterThenTheReportsE) {
  club("1", "w");
  swingAt(60);
  EXPECT_FALSE(run());
  EXPECT_EQ(text(5, 1, 45), " Press e to exit or any other key to continue");
  EXPECT_EQ(fake.inputsWanted(),
            (Wanted{clubNumber, ironOrWood, meter,
                    InputWanted{InputKind::AnyKey, {"e"}}}));
}

TEST_F(InputWantedInMurzel, TheExitQuestionTakesY) {
  type(keys::Esc);
  EXPECT_FALSE(run());
  EXPECT_EQ(text(25, 1, 38), "Do you want to exit the program Y or N");
  EXPECT_EQ(fake.inputsWanted(),
            (Wanted{clubNumber, InputWanted{InputKind::AnyKey, {"y", "n"}}}));
}

}  // namespace
}  // namespace golf::murzel::testing
