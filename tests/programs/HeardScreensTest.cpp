// What a player who does not see the screen hears at each of tolvek's and
// murzel's screens: the utterance handed to the platform at the wait a
// script stops at, and what the recall key says where it acts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "practice/PracticeHarness.h"
#include "range/RangeHarness.h"
#include "support/LastWait.h"

namespace golf::testing {
namespace {

using Lines = std::vector<std::string>;

// Appends the parts in the order given, and that order matters: the result is compared as a whole
// list, so lines spoken in another order fail the test.
Lines joined(std::vector<Lines> parts) {
  Lines all;
  for (const Lines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A fixture usable as a plain object, so that one test can build a new one for each table row. The
// using-declarations make the harness's protected members public, because the row scripts are
// lambdas outside the class.
class Putter : public tolvek::testing::PracticeHarness {
 public:
  using PracticeHarness::fake;
  using PracticeHarness::place;
  using PracticeHarness::putt;
  using PracticeHarness::run;
  using PracticeHarness::type;
  // The test base class leaves this pure virtual; without an override the type could not be
  // instantiated. The body stays empty because the checks are in expectHeard.
  void TestBody() override {}
};

// The same arrangement for the range's harness.
class Driver : public murzel::testing::RangeHarness {
 public:
  using RangeHarness::club;
  using RangeHarness::fake;
  using RangeHarness::run;
  using RangeHarness::swingAt;
  using RangeHarness::type;
  void TestBody() override {}
};

template <typename Player>
struct Heard {
  const char* screen;
  // Called before the program starts, so it may change the fake's files as well as queue keys. An
  // empty script stops the program at its first wait.
  std::function<void(Player&)> script;
  Lines lines;  // what is said at the wait the script stops at
};

// Each row gets a fresh player, so no keys, files or screen state carry over from the row before.
template <typename Player>
void expectHeard(const std::vector<Heard<Player>>& table) {
  for (const Heard<Player>& heard : table) {
    // Names the row in a failure message, since all rows share the same expectations.
    SCOPED_TRACE(heard.screen);
    Player player;
    const LastWait last(player.fake);
    heard.script(player);
    // False means the keys ran out at a wait; true would mean the program ended by itself.
    EXPECT_FALSE(player.run());
    // The whole vector is compared: exactly one utterance, of the Screen kind, with these lines.
    // An extra or a repeated utterance fails too.
    EXPECT_EQ(last.said(player.fake),
              (std::vector<Utterance>{{SpeechKind::Screen, heard.lines}}));
  }
}

const Lines puttingAt6Feet{
    "You're On The Green 6 feet From The Pin", "Strokes 0",
    "Strike Space Bar To Putt press any key when you are ready to putt"};
// From 6 feet a reading of 4 is 4 half feet, so the putt went 2 feet and leaves 4.
const Lines afterAPutt{
    "You're On The Green 4 feet From The Pin", "Strokes 1",
    "Strike Space Bar To Putt press any key when you are ready to putt",
    "putt went 2 feet"};
const Lines sunk{"You sank the putt in 1 stroke",
                 "Press e to exit or any other key to continue"};
const Lines rangeBag{"Choose Your Club.",
                     "1-9 For Irons, 1-4 For Woods,",
                     "Or PW For Pitching Wedge.",
                     "This Is Your Bag Of Clubs:",
                     "Woods 1 thru 4 300 to 250 Yards",
                     "Irons 1 thru 9 250 to 0 Yards",
                     "Pitching Wedge 100 to 0 Yards"};
// Both rows that expect this hit the 7 iron with swingAt(70); the yardage belongs to that pair.
const Lines rangeShot{"Your shot went 131 yards",
                      "Press e to exit or any other key to continue"};

TEST(HeardScreens, TolvekSaysEachScreenAtItsWait) {
  expectHeard<Putter>({
      {"the choice of sound player (no kavrin.cfg)",
       [](Putter& p) { p.fake.files.erase("kavrin.cfg"); },
       {"tolvek", "Please press the number of the sound player program to try",
        "1 = wplay", "2 = plany", "3 = nusound"}},
      {"the distance question",
       [](Putter&) {},
       {"tolvek",
        "Enter the number of feet away from the hole that you want to place "
        "the ball",
        "or enter 0 for a random placement"}},
      {"the putting screen", [](Putter& p) { p.place("6"); }, puttingAt6Feet},
      {"F1 at the putting screen: it again",
       [](Putter& p) {
         p.place("6");
         p.type(keys::F1);
       },
       puttingAt6Feet},
      {"a putt report",
       [](Putter& p) {
         p.place("6");
         p.putt(4);
       },
       afterAPutt},
      {"F1 after a putt: its report and the screen again",
       [](Putter& p) {
         p.place("6");
         p.putt(4);
         p.type(keys::F1);
       },
       afterAPutt},
      {"the putt sunk",
       [](Putter& p) {
         p.place("6");
         // 12 half feet are exactly the 6 feet to the hole, so the first putt drops.
         p.putt(12);
       },
       sunk},
      {"F1 after the putt sunk: the message again",
       [](Putter& p) {
         p.place("6");
         p.putt(12);
         p.type(keys::F1);
       },
       sunk},
      {"the leave question",
       [](Putter& p) {
         p.place("6");
         p.type(keys::Esc);
       },
       {"do you want to leave the program Y or N"}},
      {"the leave question answered no: the putting screen again",
       [](Putter& p) {
         p.place("6");
         p.type(keys::Esc);
         // The answer brings back the full putting screen, still with no strokes counted.
         p.type("n");
       },
       puttingAt6Feet},
  });
}

TEST(HeardScreens, MurzelSaysEachScreenAtItsWait) {
  expectHeard<Driver>({
      {"the clubs", [](Driver&) {}, joined({{"murzel"}, rangeBag})},
      {"the club's second key",
       [](Driver& p) { p.type("7"); },
       // The range echoes the first key over the prompt, as it shows it.
       {"Choos7 Your Club.", "Choose I For Iron Or W For Wood"}},
      {"F1 at the clubs: the bag and the prompt again",
       [](Driver& p) { p.type(keys::F1); }, rangeBag},
      {"a shot",
       [](Driver& p) {
         p.club("7", "i");
         p.swingAt(70);
       },
       joined({rangeShot, {"Choos7 IRON Club."}})},
      {"F1 after a shot: the shot again",
       [](Driver& p) {
         p.club("7", "i");
         p.swingAt(70);
         // Recall repeats only the shot's lines; the club line heard after the shot itself is
         // absent.
         p.type(keys::F1);
       },
       rangeShot},
      {"the exit question",
       [](Driver& p) { p.type(keys::Esc); },
       {"Do you want to exit the program Y or N"}},
  });
}

}  // namespace
}  // namespace golf::testing
