// What the programs tell the platform they wait for: said by every key wait
// as it begins, by the prompts that take typed text, and by a meter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/ClubBag.h"
#include "core/EntryLine.h"
#include "core/KeyWait.h"
#include "core/Keys.h"
#include "core/MeterSteps.h"
#include "core/PlayerChoice.h"

namespace golf::test {
namespace {

using Wanted = std::vector<InputWanted>;

const InputWanted anyKey{};
const InputWanted meter{InputKind::Meter, {}};
const InputWanted text{InputKind::Text, {}};
const InputWanted yesOrNo{InputKind::OneOfKeys, {"y", "n"}};

class InputWantedTest : public CoreTest {
 protected:
  KeyWait wait{core};

  // Runs `step` until the key script runs out.
  template <typename Step>
  void runOut(Step step) {
    // The fake throws ScriptExhausted when a wait finds no scripted key left, so a prompt that
    // would go on asking ends here. That last wait has already said what it takes, which is why
    // the case table expects one entry more than the keys it types.
    EXPECT_THROW(step(), ScriptExhausted);
  }
};

TEST_F(InputWantedTest, AWaitIsForAnyKeyUnlessThePromptSaysAndSaysItOnce) {
  fake.typeKeys({"x", "q", "z"});
  wait.waitKey();
  {
    // The wish lasts as long as this object: the end of the block destroys it, and the third wait
    // is for any key again.
    const WaitingFor answers(core.keyboard, oneOfKeys({"y", "n"}));
    wait.waitKey();
  }
  wait.waitKey();
  EXPECT_EQ(fake.inputsWanted(), (Wanted{anyKey, yesOrNo, anyKey}));
}

TEST_F(InputWantedTest, AQuestionAskedInsideAnotherGivesTheOuterOneBack) {
  const WaitingFor outer(core.keyboard, digitsBetween('1', '3'));
  {
    // A second WaitingFor replaces the wish without losing the first; its destruction at the
    // closing brace brings the digits 1 to 3 back.
    const WaitingFor inner(core.keyboard, anyKeyOr({"y", "s", "r"}));
    EXPECT_EQ(core.keyboard.wanted(),
              (InputWanted{InputKind::AnyKey, {"y", "s", "r"}}));
  }
  EXPECT_EQ(core.keyboard.wanted(),
            (InputWanted{InputKind::OneOfKeys, {"1", "2", "3"}}));
}

TEST_F(InputWantedTest,
       AfterTheLeaveQuestionTheInterruptedWaitSaysItsOwnAgain) {
  // Taking F10 disarms the watch, so the question's own waits read plain keys; the handler arms it
  // again once n is typed.
  core.keyboard.armLeaveKey([this] {
    const WaitingFor answers(core.keyboard, oneOfKeys({"y", "n"}));
    while (wait.waitKey().keyLower != "n") {
    }
    core.keyboard.rearmLeaveKey();
  });
  const WaitingFor club(core.keyboard, oneOfKeys({"i", "w"}));
  fake.type(keys::F10);
  fake.type("n");
  fake.type("w");
  EXPECT_EQ(wait.waitKey().keyText, "w");
  const InputWanted ironOrWood{InputKind::OneOfKeys, {"i", "w"}};
  // The club wait speaks first, F10 starts the question, and after n the same waitKey call says i
  // or w a second time before it takes the w.
  EXPECT_EQ(fake.inputsWanted(), (Wanted{ironOrWood, yesOrNo, ironOrWood}));
}

TEST_F(InputWantedTest, EachPromptOfTheCoreSaysWhatItTakes) {
  const InputWanted clubNumber{
      InputKind::OneOfKeys, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "p"}};
  const InputWanted ironOrWood{InputKind::OneOfKeys, {"i", "w"}};
  const InputWanted wedge{InputKind::OneOfKeys, {"w"}};
  const InputWanted playerNumber{InputKind::OneOfKeys, {"1", "2", "3"}};
  const InputWanted trial{InputKind::AnyKey, {"y", "n"}};
  const ClubDialogueRules clubRules{
      .waitKey = [this] { return wait.waitKey(); }};
  PlayerChoiceRules choiceRules;
  choiceRules.keyWait = [this] { return wait.waitKey(); };
  struct Case {
    const char* prompt;
    std::vector<std::string> keys;
    std::function<void()> run;
    Wanted expected;
  };
  // With "5", for instance, the number prompt and the iron-or-wood prompt both speak, and the
  // second one finds no key.
  const std::vector<Case> cases{
      {"the name entry",
       {"A", "b", keys::Backspace},
       [this] { readEntryLine(core); },
       {text, text, text, text}},
      {"a console line",
       {"4"},
       [this] { readConsoleLine(core); },
       {text, text}},
      {"the club's number, then iron or wood",
       {"5"},
       [&] { askClub(core, clubRules); },
       {clubNumber, ironOrWood}},
      {"the wedge's w",
       {"p"},
       [&] { askClub(core, clubRules); },
       {clubNumber, wedge}},
      {"the sound player and its trial",
       {"2"},
       [&] { choosePlayer(core, choiceRules); },
       {playerNumber, trial}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    // The cases share one fake, so the wishes of the case before must be cleared or they would
    // stand in front of the expected ones.
    fake.clearRecordings();
    fake.typeKeys(c.keys);
    runOut(c.run);
    EXPECT_EQ(fake.inputsWanted(), c.expected);
  }
}

TEST_F(InputWantedTest, AMeterSaysSoAndAWaitAfterItIsForAnyKeyAgain) {
  playMeterCues(core);
  EXPECT_EQ(fake.inputsWanted(), (Wanted{meter}));
  // With no key scripted the wait says its wish and then throws. The meter entry stays first
  // because the recordings are not cleared in between.
  runOut([this] { wait.waitKey(); });
  EXPECT_EQ(fake.inputsWanted(), (Wanted{meter, anyKey}));
}

}  // namespace
}  // namespace golf::test
