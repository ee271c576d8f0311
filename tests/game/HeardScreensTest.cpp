// What a player who does not see the screen hears at each of kavrin's
// screens: the utterance handed to the platform at the wait a script
// stops at, and what F1 and F2 say where they act.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GreenPlay.h"
#include "support/LastWait.h"

namespace golf::kavrin::testing {
namespace {

using Lines = std::vector<std::string>;

// The fixture's helpers for the table's scripts.
class Player : public GreenHarness {
 public:
  using GameHarness::club;
  using GameHarness::fake;
  using GameHarness::run;
  using GameHarness::type;
  using GameHarness::typeEntry;
  using GameHarness::typeKeys;
  using GameHarness::typeSetUp;
  using GameHarness::withPlayerCommand;
  using GreenHarness::driveToGreen;
  using GreenHarness::putt;
  using GreenHarness::scoreKey;
  using GreenHarness::startRound;
  using GreenHarness::useDraws;
  // gtest makes TestBody pure virtual, so this empty body is what lets a Player be built as a
  // plain object inside the table's loop. gtest calls SetUp and TearDown only for tests it runs
  // itself, so a script can rely only on what construction and these helpers prepare.
  void TestBody() override {}

  // To the first tee, with a handicap of 10.
  void toTheTee() { startRound(10); }
  // The tee, then the drive of hole 1 of course 1 (501 yards) stopped at
  // note 70: a report from the fairway.
  void toTheFirstReport() {
    toTheTee();
    // The 1 wood takes two keys, the number and then w, and the meter stop follows because the
    // swing starts only once the club is known. With both draws at 0 the drive goes 240 yards and
    // stays 0 yards off line, which is what firstReport expects.
    club("1", "w");
    meterStopAt(70);
    addDraw(0.0f);  // the distance
    addDraw(0.0f);  // the spread
  }
  // Hole 1 played to 6 feet from the pin: the green's wait.
  void toTheGreen() {
    startRound(0);
    // The approach takes two strokes on this par 5, so the green's text reads Strokes 2 and one
    // holed putt gives a 3.
    driveToGreen(1, 6);
  }
  // A round of 18 holes, each holed with one putt from 6 feet.
  void playTheRound() {
    startRound(0);
    // Each hole needs its own scoreKey, the 18th too: without it the run would stop at that hole's
    // score panel and never reach the next tee or the score card.
    for (int hole = 1; hole <= 18; ++hole) {
      driveToGreen(hole, 6);
      // The putt's number is twice the feet it rolls in these scripts: 12 covers the 6 feet and
      // drops, while putt(4) elsewhere goes 2 feet and leaves 4.
      putt(12);
      scoreKey();
    }
  }
};

// Said again where a recall shows the same view.
const Lines instructionsPage{
    "Welcome to the first tee. When asked, you will need to",
    "tell the starter your handicap (1 to 30) and indicate if",
    "your game is affected by any of the problem areas listed.",
    "It will be to your benefit to be honest in answering, as",
    "it will emmulate your golfing abilities.",
    "Before each shot, the scene will be set for you. Respond",
    "by choosing the right club from your bag and pressing a",
    "key to hit the ball when the sound indicater reaches the",
    "power level that you want to hit the ball with",
    "The game is programmed to mix pre-set club distance",
    "with your indicated ` % ' of full swing to produce your",
    "results.",
    "Obviously, the more you play and learn the subtleties",
    "of `club swing %,' the better you will score.",
    "WHAT? YOU THOUGHT THIS WAS GOING TO BE EASY?",
    "Strike Any Key To Continue"};
// Expected lines hold the words without the screen's layout: leading and trailing blanks are gone
// and inner runs are single blanks. They must match to the letter, since the test compares whole
// utterances.
const Lines firstTeePanel{"You Are At No. 1 Tee", "Distance 501 Yards", "Par 5",
                          "On Your Left Is Deep Rough",
                          "On Your Right Is Trees"};
const Lines clubPrompt{"Choose Your Club.", "1-9 For Irons, 1-4 For Woods,",
                       "Or PW For Pitching Wedge."};
// The first line starts with the player's name, so it depends on the round being started as Bob.
// The status line at the foot of the screen belongs to this list because it is heard whenever the
// bag is.
const Lines bag{
    "Bob This Is Your Bag Of Clubs:", "Woods 1 thru 4 300 to 250 Yards",
    "Irons 1 thru 9 250 to 0 Yards", "Pitching Wedge 100 to 0 Yards",
    "Strike <F10> To Leave This Game"};
// The numbers follow from the scripted drive: 501 yards less 240 leaves 261. Changing the meter
// note or the draws in toTheFirstReport changes these lines too.
const Lines firstReport{"Shot Went 240 Yards.", "It's 261 Yards From The Green",
                        "And Is 0 Yards Off Line In Fairway"};
const Lines greenAt6Feet{"You're On The Green 6 feet From The Pin",
                         "Par 5",
                         "Strokes 2",
                         "press any key when you are ready to putt",
                         "Strike Space Bar To Putt",
                         "Strike <F10> To Leave This Game"};
// Follows putt(4) from 6 feet: the ball went 2 feet, 4 remain, and the putt raises the strokes
// from 2 to 3.
const Lines greenAfterAPutt{"You're On The Green 4 feet From The Pin",
                            "Par 5",
                            "Strokes 3",
                            "putt went 2 feet",
                            "press any key when you are ready to putt",
                            "Strike Space Bar To Putt",
                            "Strike <F10> To Leave This Game"};
// After one hole the running totals equal the hole's own values: two strokes to the green and one
// putt make 3 against a par of 5.
const Lines holeScorePanel{"Your Score On Hole 1 Was 3",
                           "Total Par So Far Is 5", "Your Current Score Is 3",
                           "Strike Any Key To Continue"};
// The tallies must add up to 18 holes, here 13 birdies and 5 eagles. Against par that is 13 + 2 *
// 5 = 23 under, so 72 gives a score of 49.
const Lines scoreCard{"Your Score Is As Follows:",
                      "0 Awful Shots",
                      "0 Double Bogeys",
                      "0 Bogeys",
                      "0 Pars",
                      "13 Birdies",
                      "5 Eagles",
                      "0 Double Eagle",
                      "0 Hole In One",
                      "Par For This Course Is 72",
                      "Your Score Was 49",
                      "Which is 23 under par"};

// Appends the parts in the order given, with nothing between them, so the caller's order is the
// order in which the lines must be heard.
Lines joined(std::vector<Lines> parts) {
  Lines all;
  for (const Lines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Heard {
  // Used only to label a failure, so it should tell the row apart from its neighbours.
  const char* screen;
  // Prepares the input before the game starts. Keys left out on purpose are what make the run stop
  // at the wanted wait.
  std::function<void(Player&)> script;
  Lines lines;  // what is said at the wait the script stops at
};

// The table is built once, at the first call, and then shared by reference. The scripts capture
// nothing and work only on the Player they are handed, so no row can affect another.
const std::vector<Heard>& heardScreens() {
  static const std::vector<Heard> table{
      {"the choice of sound player (no kavrin.cfg)",
       [](Player&) {},
       {"Please press the number of the sound player program to try",
        "1 = wplay", "2 = plany", "3 = nusound"}},
      {"the sound player's trial question",
       [](Player& p) { p.type("1"); },
       {"Press y to use this sound player",
        "or if you didn't hear anything then press n to try a different "
        "player"}},
      {"the title",
       [](Player& p) { p.withPlayerCommand(); },
       {"kavrin", "Would You Like Instructions? <Y/N>"}},
      {"the instructions",
       [](Player& p) {
         // With a player command set up the first wait is the title's question. Without it the run
         // would stop at the choice of sound player, as in the table's first row.
         p.withPlayerCommand();
         p.type("y");
       },
       instructionsPage},
      {"F1 at the instructions: the page again",
       [](Player& p) {
         p.withPlayerCommand();
         // F1 must not count as the "any key" that ends this page; if it did, the name question
         // would be heard instead.
         p.typeKeys({"y", keys::F1});
       },
       instructionsPage},
      {"the name question",
       [](Player& p) {
         p.withPlayerCommand();
         p.type("n");
       },
       {"What Is Your Name", "***** Enter Your Name And Strike Enter *****"}},
      {"the handicap question",
       [](Player& p) {
         p.withPlayerCommand();
         p.type("n");
         p.typeEntry("Bob");
       },
       {"What Is Your Handicap Bob",
        "***** Enter Your Handicap And Strike Enter *****"}},
      {"a handicap out of range: the question again",
       [](Player& p) {
         p.withPlayerCommand();
         p.type("n");
         p.typeEntry("Bob");
         // 45 is above the limit of 30, so the range message comes first and the full question
         // follows, with the name still in it.
         p.typeEntry("45");
       },
       {"Please Enter An Amount Between 0 And 30 Inclusive",
        "What Is Your Handicap Bob",
        "***** Enter Your Handicap And Strike Enter *****"}},
      {"the problem areas, for a handicap under 4",
       [](Player& p) {
         p.withPlayerCommand();
         p.type("n");
         p.typeEntry("Bob");
         p.typeEntry("2");
       },
       {"You Should Be On The Tour!!",
        "Difficulties At Golf Include The Following:", "0 = HOOK", "1 = SLICE",
        "2 = POOR DISTANCE", "3 = PERFECT PLAYER", "4 = SAND TRAP PLAY",
        "5 = POOR PUTTING", "Pick One of the above:"}},
      {"a problem area that is not a choice",
       [](Player& p) {
         p.withPlayerCommand();
         p.type("n");
         p.typeEntry("Bob");
         p.typeEntry("10");
         // The choices run from 0 to 5. After a refusal only the message and the prompt are heard,
         // not the whole list again.
         p.type("9");
       },
       {"That Is Not A Choice. Please Try Again.", "Pick One of the above:"}},
      {"the course question",
       [](Player& p) {
         p.withPlayerCommand();
         p.type("n");
         p.typeEntry("Bob");
         p.typeEntry("10");
         p.type("3");
       },
       {"Please Pick A Course To Play",
        "1 Amateur Green Grass Country Club <Rating 65>",
        "2 Down Hill Country Club <Rating 69>",
        "3 Swamp Grass USA <Rating 72>"}},
      {"the first tee and its club prompt", [](Player& p) { p.toTheTee(); },
       joined({firstTeePanel, clubPrompt, bag})},
      {"F2 at the tee: the hole's panel and the prompt again",
       [](Player& p) {
         p.toTheTee();
         // Unlike the first arrival at the tee, this recall does not say the bag again.
         p.type(keys::F2);
       },
       joined({firstTeePanel, clubPrompt})},
      {"F1 at the club prompt: the bag and the prompt again",
       [](Player& p) {
         p.toTheTee();
         // The prompt is expected before the bag although the bag is what was asked for, which
         // matches their places on the screen: the prompt stands higher.
         p.type(keys::F1);
       },
       joined({clubPrompt, bag})},
      {"the club's second key",
       [](Player& p) {
         p.toTheTee();
         p.type("5");
       },
       {"5", "Choose I For Iron Or W For Wood"}},
      {"a shot report", [](Player& p) { p.toTheFirstReport(); },
       // The club stayed on the screen through the swing and the flight.
       joined({{"1 WOOD"}, firstReport, clubPrompt})},
      {"F2 after a shot report: the report again",
       [](Player& p) {
         p.toTheFirstReport();
         // Only the report is heard here: neither the club's name nor the club prompt is repeated,
         // unlike F2 at the tee.
         p.type(keys::F2);
       },
       firstReport},
      {"the green", [](Player& p) { p.toTheGreen(); },
       joined({{"2 WOOD"}, greenAt6Feet})},
      {"F1 at the green: the green again",
       [](Player& p) {
         p.toTheGreen();
         // The recall leaves out the "2 WOOD" line that was heard on arrival.
         p.type(keys::F1);
       },
       greenAt6Feet},
      {"F2 at the green: the green again",
       [](Player& p) {
         p.toTheGreen();
         p.type(keys::F2);
       },
       greenAt6Feet},
      {"a putt report",
       [](Player& p) {
         p.toTheGreen();
         p.putt(4);
       },
       greenAfterAPutt},
      {"F1 after a putt: its report and the green again",
       [](Player& p) {
         p.toTheGreen();
         p.putt(4);
         p.type(keys::F1);
       },
       greenAfterAPutt},
      {"the hole's score",
       [](Player& p) {
         p.toTheGreen();
         // A 3 on a par 5 is two under, so the eagle remark is heard ahead of the panel.
         p.putt(12);
       },
       joined({{"An Eagle. You Should Be On The Tour."}, holeScorePanel})},
      {"F1 at the hole's score: the panel again",
       [](Player& p) {
         p.toTheGreen();
         p.putt(12);
         // The eagle remark belongs to the moment the ball drops; the recalled panel comes without
         // it.
         p.type(keys::F1);
       },
       holeScorePanel},
      {"the score card, the record and its holder's question",
       [](Player& p) { p.playTheRound(); },
       joined({scoreCard,
               {"The record for this course was Way over par",
                "By We forget who on Whatever day it was",
                "Please enter your name as the new record holder for this "
                "course"}})},
      {"the play-again question",
       [](Player& p) {
         p.playTheRound();
         // Answers the question for the new record holder's name, which is asked because 49 beats
         // the stored record.
         p.typeEntry("Zed");
       },
       {"Would You Like To Play Again? <Y/N>"}},
      {"F1 at the play-again question: the card and the record again",
       [](Player& p) {
         p.playTheRound();
         p.typeEntry("Zed");
         // The card is unchanged, but the record lines now show Zed's 49 strokes in place of the
         // earlier holder's text.
         p.type(keys::F1);
       },
       joined({scoreCard,
               {"The record for this course was 49 strokes or",
                "23 under par By Zed on 12-23-2026",
                "Would You Like To Play Again? <Y/N>"}})},
      {"the exit menu",
       [](Player& p) {
         p.toTheTee();
         p.type(keys::Esc);
       },
       {"Press y to exit game s to shell to dos or r to return to game"}},
      {"the leave question",
       [](Player& p) {
         p.toTheTee();
         p.type(keys::F10);
       },
       {"Do You Wish To Leave This Game? <Y/N>"}},
      {"the leave question answered no: the status line again",
       [](Player& p) {
         p.toTheTee();
         // The answer n returns to the tee, yet only the restored status line is heard, not the
         // panel or the prompt.
         p.typeKeys({keys::F10, "n"});
       },
       {"Strike <F10> To Leave This Game"}},
  };
  return table;
}

using golf::testing::LastWait;

TEST(HeardScreens, EachScreenSaysItsTextAtItsWait) {
  for (const Heard& heard : heardScreens()) {
    SCOPED_TRACE(heard.screen);
    // A new Player for each row keeps keys, draws and a record set by one script out of the next.
    Player player;
    // Declared after the player, so it is destroyed first and the fake it watches outlives it.
    const LastWait last(player.fake);
    heard.script(player);
    // Has to come after the script, which queues the draws, and before run, which uses them.
    player.useDraws();
    // False means the run ended because the script ran out at a wait, not because the game came to
    // its own end.
    EXPECT_FALSE(player.run());
    // The whole list is compared, so a second utterance at the same wait, an extra line or a
    // changed order fails the row.
    EXPECT_EQ(last.said(player.fake),
              (std::vector<Utterance>{{SpeechKind::Screen, heard.lines}}));
  }
}

}  // namespace
}  // namespace golf::kavrin::testing
