// kavrin played by ear from the first key to the last: a player who acts
// only on what is said plays the 18 holes of each course, one round after
// the other through the play-again question, and leaves at the end. Every
// question it must answer has to have been said, once, before its wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/Game.h"
#include "game/Kavrin.h"
#include "platform/fake/FakePlatform.h"
#include "support/BlindPlayer.h"

namespace golf::kavrin::testing {
namespace {

using golf::testing::BlindPlayer;

// A club by its keys and how far a full swing sends the ball for a
// handicap of 10 (before the draw's 0 to 20 yards).
struct Club {
  std::string first, second;
  int fullYards;
};

const std::vector<Club>& clubsByLength() {
  static const std::vector<Club> clubs{
      {"p", "w", 92},  {"9", "i", 111}, {"8", "i", 123}, {"7", "i", 136},
      {"6", "i", 148}, {"5", "i", 161}, {"4", "i", 173}, {"3", "i", 186},
      {"2", "i", 198}, {"1", "i", 211}, {"4", "w", 230}, {"3", "w", 242},
  };
  return clubs;
}

// What the player has in mind between a question and the meter.
struct Plan {
  Club club;
  int note = 75;  // the swing meter's stop, 26..75
  bool putting = false;
  int feet = 0;
  int rounds = 0;  // play-again questions answered
};

// The driver from the tee, else the shortest club that reaches, swung
// just hard enough.
void chooseShot(Plan& plan, int yards, bool tee) {
  if (tee && yards >= 230) {
    plan.club = {"1", "w", 267};
    plan.note = 75;
    return;
  }
  const std::vector<Club>& clubs = clubsByLength();
  auto reaching = std::find_if(clubs.begin(), clubs.end(), [&](const Club& c) {
    return c.fullYards >= yards;
  });
  plan.club = reaching == clubs.end() ? clubs.back() : *reaching;
  const double power = std::min(1.0, double(yards) / plan.club.fullYards);
  plan.note =
      std::clamp(25 + static_cast<int>(std::lround(power * 50)), 26, 75);
}

TEST(BlindRound, EighteenHolesOnEachCourseByEarAlone) {
  FakePlatform fake;
  Game game{fake};
  Plan plan;
  int yards = 0;
  const std::vector<BlindPlayer::Answer> answers{
      {"Please press the number of the sound player program",
       [](BlindPlayer& p) { p.type("1"); }},
      {"Press y to use this sound player", [](BlindPlayer& p) { p.type("y"); }},
      {"Would You Like Instructions?",
       [&](BlindPlayer& p) { p.type(plan.rounds == 0 ? "y" : "n"); }},
      {"Strike Any Key To Continue", [](BlindPlayer& p) { p.type(" "); }},
      {"What Is Your Name", [](BlindPlayer& p) { p.typeLine("Ear"); }},
      {"What Is Your Handicap", [](BlindPlayer& p) { p.typeLine("10"); }},
      {"Pick One of the above:", [](BlindPlayer& p) { p.type("3"); }},
      {"Please Pick A Course To Play",
       [&](BlindPlayer& p) { p.type(std::to_string(plan.rounds + 1)); }},
      {"Choose Your Club.",
       [&](BlindPlayer& p) {
         const bool tee = p.heardSinceAnswer("You Are At No.");
         if (auto told = p.numberAfter("Distance")) yards = *told;
         if (auto told = p.numberAfter("It's")) yards = *told;
         chooseShot(plan, yards, tee);
         plan.putting = false;
         p.type(plan.club.first);
         // "PW" is one answer of two keys; a number asks for its kind.
         if (plan.club.first == "p") p.type(plan.club.second);
       }},
      {"Choose I For Iron Or W For Wood",
       [&](BlindPlayer& p) { p.type(plan.club.second); }},
      {"press any key when you are ready to putt",
       [&](BlindPlayer& p) {
         if (auto told = p.numberAfter("You're On The Green"))
           plan.feet = *told;
         plan.putting = true;
         p.type(" ");
       }},
      {"Please enter your name as the new record holder",
       [](BlindPlayer& p) { p.typeLine("Ear"); }},
      {"Would You Like To Play Again?",
       [&](BlindPlayer& p) {
         ++plan.rounds;
         p.type(plan.rounds < 3 ? "y" : "n");
       }},
  };
  BlindPlayer player(fake, answers, [&](BlindPlayer&) {
    // Three cues, then the ladder: the putt's from note 1, half a foot
    // each; the swing's from note 25.
    if (plan.putting) return 3 + std::clamp(2 * plan.feet, 1, 80);
    return 3 + (plan.note - 24);
  });

  const bool ended = runScripted([&] { runGame(game); });

  EXPECT_TRUE(ended) << player.transcript();
  EXPECT_EQ(player.faults(), std::vector<std::string>{}) << player.transcript();
  EXPECT_EQ(plan.rounds, 3);
  // Every course's record was taken by the player, hole by hole by ear.
  const std::string records = fake.files["kavrin.sav"];
  std::size_t held = 0;
  for (std::size_t at = 0; (at = records.find("Ear", at)) != std::string::npos;
       ++at) {
    ++held;
  }
  EXPECT_EQ(held, 3u) << records;
  EXPECT_GE(player.metersPlayed(), 3 * 18 * 2);
}

}  // namespace
}  // namespace golf::kavrin::testing
