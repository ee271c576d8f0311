// What tolvek tells the platform it waits for: typed feet, the ready key,
// its meter, the sank message and the leave question.
#include <string>
#include <vector>

#include "practice/PracticeHarness.h"

namespace golf::tolvek::testing {
namespace {

using Wanted = std::vector<InputWanted>;

const InputWanted typing{InputKind::Text, {}};
const InputWanted anyKey{};
const InputWanted meter{InputKind::Meter, {}};

class InputWantedInTolvek : public PracticeHarness {};

TEST_F(InputWantedInTolvek, TheFeetAreTypedAndAPuttWaitsForAnyKeyThenItsMeter) {
  place("2");
  putt(4);  // two feet: in the hole
  EXPECT_FALSE(run());
  EXPECT_EQ(text(7, 1, 45), " Press e to exit or any other key to continue");
  EXPECT_EQ(fake.inputsWanted(),
            (Wanted{typing, typing, anyKey, meter,
                    InputWanted{InputKind::AnyKey, {"e"}}}));
}

TEST_F(InputWantedInTolvek, TheLeaveQuestionTakesYAndAnyOtherKeyGoesBack) {
  place("10");
  type(keys::Esc);
  EXPECT_FALSE(run());
  EXPECT_EQ(text(25, 1, 40), " do you want to leave the program Y or N");
  EXPECT_EQ(fake.inputsWanted(),
            (Wanted{typing, typing, typing, anyKey,
                    InputWanted{InputKind::AnyKey, {"y", "n"}}}));
}

}  // namespace
}  // namespace golf::tolvek::testing
