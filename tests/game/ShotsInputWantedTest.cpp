// What kavrin tells the platform it waits for at each of its questions, so
// that a touch screen can offer those keys and a soft keyboard for a name.
#include <memory>
#include <string>
#include <vector>

#include "GameHarness.h"

namespace golf::kavrin::testing {
namespace {

using Wanted = std::vector<InputWanted>;

const InputWanted yesOrNo{InputKind::OneOfKeys, {"y", "n"}};
const InputWanted typing{InputKind::Text, {}};
const InputWanted meter{InputKind::Meter, {}};
const InputWanted clubNumber{
    InputKind::OneOfKeys, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "p"}};
const InputWanted ironOrWood{InputKind::OneOfKeys, {"i", "w"}};

class InputWantedInKavrin : public GameHarness {};

TEST_F(InputWantedInKavrin, EachQuestionSaysWhatAnswersIt) {
  struct Case {
    const char* where;
    std::vector<std::string> keys;  // after the title, which is kept
    int row;
    int column;
    const char* shown;
    Wanted last;  // what the last waits said, the last one last
  };
  const std::vector<std::string> toTee{"n", "B", "o",         "b", keys::Enter,
                                       "1", "0", keys::Enter, "3", "1"};
  const auto after = [&](std::vector<std::string> more) {
    std::vector<std::string> all = toTee;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<Case> cases{
      {"the instructions",
       {},
       10,
       22,
       " Would You Like Instructions? <Y/N>",
       {yesOrNo}},
      {"the name", {"n"}, 5, 20, " What Is Your Name", {typing}},
      {"the handicap",
       {"n", "B", "o", "b", keys::Enter},
       7,
       19,
       " What Is Your Handicap",
       {typing, typing, typing, typing, typing}},
      {"the problem area",
       {"n", "B", keys::Enter, "1", "0", keys::Enter},
       14,
       29,
       " Pick One of the above:",
       {typing,
        InputWanted{InputKind::OneOfKeys, {"0", "1", "2", "3", "4", "5"}}}},
      {"the course",
       {"n", "B", keys::Enter, "1", keys::Enter, "3"},
       10,
       25,
       " Please Pick A Course To Play ",
       {InputWanted{InputKind::OneOfKeys, {"1", "2", "3"}}}},
      {"the club at the first tee",
       toTee,
       14,
       4,
       " Choose Your Club.",
       {clubNumber}},
      {"iron or wood",
       after({"5"}),
       16,
       2,
       " Choose I For Iron Or W For Wood",
       {clubNumber, ironOrWood}},
      // The meter stopped by the key after these (below), the shot's
      // report, and the club again.
      {"a meter, then the club again",
       after({"5", "i"}),
       14,
       4,
       " Choose Your Club.",
       {ironOrWood, meter, clubNumber}},
      {"the leave question",
       after({keys::F10}),
       25,
       20,
       " Do You Wish To Leave This Game? <Y/N>",
       {clubNumber, yesOrNo}},
      {"back at the club after no",
       after({keys::F10, "n"}),
       14,
       4,
       " Choose Your Club.",
       {clubNumber, yesOrNo, clubNumber}},
      {"the exit menu",
       after({keys::Esc}),
       25,
       1,
       " Press y to exit game s to shell to dos or r to return to game",
       {clubNumber, InputWanted{InputKind::AnyKey, {"y", "s", "r"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    FakePlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    Game run{platform};
    run.core.random = std::make_unique<ScriptedRandom>(std::vector<float>{0});
    platform.typeKeys(c.keys);
    // A meter is stopped on its rising sweep at note 60: after its three
    // cue notes, 36 notes from 25.
    platform.keyDuringNote(3 + 36, " ");
    EXPECT_FALSE(runScripted([&] { runGame(run); }));
    EXPECT_EQ(platform.textAt(c.row, c.column,
                              static_cast<int>(std::string(c.shown).size())),
              c.shown);
    const Wanted& wanted = platform.inputsWanted();
    ASSERT_GE(wanted.size(), c.last.size());
    EXPECT_EQ(Wanted(wanted.end() - static_cast<std::ptrdiff_t>(c.last.size()),
                     wanted.end()),
              c.last);
  }
}

TEST_F(InputWantedInKavrin, TheSoundPlayerChoiceAsksForItsNumberThenY) {
  typeKeys({"2"});
  EXPECT_FALSE(run());
  EXPECT_EQ(fake.inputsWanted(),
            (Wanted{InputWanted{InputKind::OneOfKeys, {"1", "2", "3"}},
                    InputWanted{InputKind::AnyKey, {"y", "n"}}}));
  EXPECT_EQ(text(15, 1, 33), " Press y to use this sound player");
}

}  // namespace
}  // namespace golf::kavrin::testing
