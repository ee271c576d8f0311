// tolvek and murzel played by ear to their ends: a player who acts only on
// what is said places and sinks a few balls, or hits a few shots, then
// leaves. Every question it must answer has to have been said, once,
// before its wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "practice/Practice.h"
#include "practice/Tolvek.h"
#include "range/Murzel.h"
#include "range/Range.h"
#include "support/BlindPlayer.h"

namespace golf::testing {
namespace {

// The sound player's choice, as a new player meets it (no kavrin.cfg).
std::vector<BlindPlayer::Answer> choosingThePlayer() {
  return {
      {"Please press the number of the sound player program",
       [](BlindPlayer& p) { p.type("2"); }},
      {"Press y to use this sound player", [](BlindPlayer& p) { p.type("y"); }},
  };
}

TEST(BlindSession, TolvekFromTheFirstKeyToItsEnd) {
  FakePlatform fake;
  tolvek::Practice practice{fake};
  int feet = 0;
  int sunk = 0;
  const std::vector<std::string> placements{"12", "0", "30"};
  std::vector<BlindPlayer::Answer> answers = choosingThePlayer();
  answers.push_back(
      {"Enter the number of feet away from the hole", [&](BlindPlayer& p) {
         p.typeLine(placements[static_cast<std::size_t>(sunk)]);
       }});
  answers.push_back(
      {"press any key when you are ready to putt", [&](BlindPlayer& p) {
         if (auto told = p.numberAfter("You're On The Green")) {
           feet = *told;
         }
         p.type(" ");
       }});
  answers.push_back(
      {"Press e to exit or any other key to continue", [&](BlindPlayer& p) {
         ++sunk;
         p.type(sunk < 3 ? " " : "e");
       }});
  // Three cues, then the ladder from note 1, half a foot each.
  BlindPlayer player(fake, answers, [&](BlindPlayer&) {
    return 3 + std::clamp(2 * feet, 1, 80);
  });

  const bool ended = runScripted([&] { tolvek::runPractice(practice); });

  EXPECT_TRUE(ended) << player.transcript();
  EXPECT_EQ(player.faults(), std::vector<std::string>{}) << player.transcript();
  EXPECT_EQ(sunk, 3);
  EXPECT_EQ(fake.files["kavrin.cfg"], "plany\r\n");
}

TEST(BlindSession, MurzelFromTheFirstKeyToItsEnd) {
  FakePlatform fake;
  murzel::Range range{fake};
  struct Shot {
    std::string first, second;
    int note;
  };
  // A wood, an iron and the wedge, each at its own strength.
  const std::vector<Shot> shots{{"3", "w", 75}, {"7", "i", 60}, {"p", "w", 50}};
  std::size_t shot = 0;
  int reported = 0;
  std::vector<BlindPlayer::Answer> answers = choosingThePlayer();
  answers.push_back({"Choose Your Club.", [&](BlindPlayer& p) {
                       p.type(shots[shot].first);
                       // "PW" is one answer of two keys.
                       if (shots[shot].first == "p") p.type(shots[shot].second);
                     }});
  answers.push_back({"Choose I For Iron Or W For Wood",
                     [&](BlindPlayer& p) { p.type(shots[shot].second); }});
  answers.push_back(
      {"Press e to exit or any other key to continue", [&](BlindPlayer& p) {
         EXPECT_TRUE(p.numberAfter("Your shot went").has_value());
         ++reported;
         ++shot;
         p.type(shot < shots.size() ? " " : "e");
       }});
  // Three cues, then the ladder from note 25.
  BlindPlayer player(fake, answers,
                     [&](BlindPlayer&) { return 3 + (shots[shot].note - 24); });

  const bool ended = runScripted([&] { murzel::runRange(range); });

  EXPECT_TRUE(ended) << player.transcript();
  EXPECT_EQ(player.faults(), std::vector<std::string>{}) << player.transcript();
  EXPECT_EQ(reported, 3);
  EXPECT_EQ(player.metersPlayed(), 3);
}

}  // namespace
}  // namespace golf::testing
