// The player set-up: name, handicap and problem area.
#include <string>

#include "GameHarness.h"
#include "game/PlayerSetup.h"

namespace golf::kavrin::testing {
namespace {

class PlayerSetUp : public GameHarness {
 protected:
  PlayerSetUp() {
    withPlayerCommand();
    // Answers the instructions question. Keys are read in the order they were queued, so this one
    // has to come before whatever a test types.
    type("n");
  }
};

TEST_F(PlayerSetUp, NameIsABlankAndSevenCharacters) {
  struct Case {
    const char* typed;
    const char* field;
  };
  for (const Case& c :
       {Case{"Bob", " Bob    "}, Case{"Christopher", " Christo"},
        Case{"", "        "}}) {
    // A new platform and game for each name, so that no keys, screen text or profile carry over;
    // the fixture's own game is not used here.
    FakePlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    platform.type("n");
    platform.typeText(c.typed);
    platform.type(keys::Enter);
    Game fresh(platform);
    fresh.core.random =
        std::make_unique<ScriptedRandom>(std::vector<float>{0.0f});
    // The run ends when it asks for a key and the script has none left. The throw is therefore the
    // expected end, and it leaves the screen as it stood at the next question.
    EXPECT_THROW(runGame(fresh), ScriptExhausted);
    EXPECT_EQ(fresh.profile.playerName, c.field) << c.typed;
    // The field is shown with its padding: 23 characters of question, 8 of name and 2 for the
    // question mark and blank make 33.
    EXPECT_EQ(platform.textAt(7, 19, 33),
              std::string(" What Is Your Handicap ") + c.field + "? ")
        << c.typed;
  }
}

TEST_F(PlayerSetUp, HandicapPromptEchoesOverTheAsterisks) {
  typeEntry("Bob");
  // No Enter follows, so the run stops with the entry still open and the two digits standing over
  // the first two asterisks.
  fake.typeText("12");
  EXPECT_FALSE(run());
  expectTextAt(23, 16, "12*** Enter Your Handicap And Strike Enter *****");
}

TEST_F(PlayerSetUp, HandicapRules) {
  struct Case {
    const char* typed;
    bool accepted;
    float handicap;
    bool tour;
  };
  // The tour remark needs a handicap below 4, so 3.9 earns it and 4 does not. Both ends of 0 to 30
  // are accepted. An empty entry and one that is not a number count as 0, and so earn the remark
  // too.
  const Case cases[] = {
      {"3.9", true, 3.9f, true},  {"4", true, 4.0f, false},
      {"30", true, 30.0f, false}, {"29.5", true, 29.5f, false},
      {"", true, 0.0f, true},     {"abc", true, 0.0f, true},
      {"30.5", false, 0, false},  {"31", false, 0, false},
      {"-1", false, 0, false},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.files["kavrin.cfg"] = "plany\r\n";
    platform.type("n");
    platform.typeText("Bob");
    platform.type(keys::Enter);
    platform.typeText(c.typed);
    platform.type(keys::Enter);
    Game fresh(platform);
    fresh.core.random =
        std::make_unique<ScriptedRandom>(std::vector<float>{0.0f});
    EXPECT_THROW(runGame(fresh), ScriptExhausted);
    // The remark and the refusal share row 4, so it tells the two outcomes apart.
    const std::string row4 = platform.textAt(4, 15, 50);
    if (c.accepted) {
      EXPECT_EQ(fresh.profile.handicap, c.handicap) << c.typed;
      EXPECT_EQ(platform.textAt(4, 24, 28) == " You Should Be On The Tour!!",
                c.tour)
          << c.typed;
      EXPECT_EQ(platform.textAt(14, 29, 23), " Pick One of the above:");
    } else {
      EXPECT_EQ(row4, " Please Enter An Amount Between 0 And 30 Inclusive")
          << c.typed;
      // Asked again, without the name question.
      EXPECT_EQ(platform.textAt(7, 19, 33),
                " What Is Your Handicap  Bob    ? ");
      // Row 5 is where the name question was shown.
      EXPECT_EQ(platform.textAt(5, 20, 20), std::string(20, ' '));
    }
  }
}

TEST_F(PlayerSetUp, ProblemAreaMenuAndChoice) {
  typeEntry("Bob");
  typeEntry("10");
  // The first three keys are not choices and must be passed over; 4 is the one taken.
  typeKeys({"6", "x", keys::F1, "4"});
  EXPECT_FALSE(run());
  EXPECT_EQ(game.profile.problemArea, ProblemArea::SandTrapPlay);
  EXPECT_EQ(game.profile.handicap, 10.0f);
  // The script ran out at the course choice; the set-up screen was left
  // before it, so check it through a run that stops at the prompt.
  FakePlatform platform;
  platform.files["kavrin.cfg"] = "plany\r\n";
  platform.typeKeys({"n", "\r", "9", "\r", "6"});
  Game fresh(platform);
  fresh.core.random =
      std::make_unique<ScriptedRandom>(std::vector<float>{0.0f});
  EXPECT_THROW(runGame(fresh), ScriptExhausted);
  EXPECT_EQ(platform.textAt(6, 19, 44),
            " Difficulties At Golf Include The Following:");
  // The line for 0 starts in column 28, one to the left of the others.
  EXPECT_EQ(platform.textAt(7, 28, 27), " 0 = HOOK                  ");
  EXPECT_EQ(platform.textAt(8, 29, 27), " 1 = SLICE                 ");
  EXPECT_EQ(platform.textAt(12, 29, 27), " 5 = POOR PUTTING          ");
  EXPECT_EQ(platform.textAt(14, 29, 23), " Pick One of the above:");
  // The not-a-choice message has been blanked again.
  EXPECT_EQ(platform.rowText(20), std::string(80, ' '));
  // Hook is the value held before a choice and also what digit 0 selects, so this value alone does
  // not show that a choice was made.
  EXPECT_EQ(fresh.profile.problemArea, ProblemArea::Hook);  // not chosen yet
}

// The menu's digits are the difficulties in the order it lists them.
TEST(ProblemAreaChoice, EachDigitIsTheDifficultyTheMenuNames) {
  // The index is the digit, so the order of this array is what the test checks.
  const ProblemArea areas[] = {
      ProblemArea::Hook,         ProblemArea::Slice,
      ProblemArea::PoorDistance, ProblemArea::PerfectPlayer,
      ProblemArea::SandTrapPlay, ProblemArea::PoorPutting,
  };
  for (int digit = 0; digit <= 5; ++digit) {
    FakePlatform platform;
    Game fresh(platform);
    platform.typeKeys(
        {"B", keys::Enter, "9", keys::Enter, std::to_string(digit)});
    // Called directly, without the title or the instructions question, so the keys begin with the
    // name. The digit completes the script and the call returns normally.
    askPlayerProfile(fresh);
    EXPECT_EQ(fresh.profile.problemArea, areas[digit]) << digit;
  }
}

TEST_F(PlayerSetUp, CourseChoiceTakesOneToThree) {
  typeEntry("Bob");
  typeEntry("10");
  // The 2 answers the problem area; the course question then sees 4, 0 and F1, which it passes
  // over, and takes 3.
  typeKeys({"2", "4", "0", keys::F1, "3"});
  EXPECT_FALSE(run());
  EXPECT_EQ(game.round.courseNumber, 3.0f);
  // The first hole of course 3 is 628 yards long, so this shows that the choice reached the course
  // table.
  EXPECT_EQ(game.round.currentHole.length, 628.0f);
  EXPECT_EQ(game.round.currentHole.fairwayWidth, 10.0f);
}

TEST_F(PlayerSetUp, CourseMenu) {
  typeEntry("Bob");
  typeEntry("10");
  type("2");
  EXPECT_FALSE(run());
  expectTextAt(10, 25, " Please Pick A Course To Play ");
  expectTextAt(12, 15, " 1 Amateur Green Grass Country Club     <Rating 65> ");
  expectTextAt(13, 15, " 2 Down Hill Country Club               <Rating 69> ");
  expectTextAt(14, 15, " 3 Swamp Grass USA                      <Rating 72> ");
  // The cursor waits on the question's row although the menu lies below it. The question's 30
  // characters fill columns 25 to 54, and the cursor stands two columns after the last.
  EXPECT_EQ(fake.cursorRow(), 10);
  EXPECT_EQ(fake.cursorColumn(), 56);
}

}  // namespace
}  // namespace golf::kavrin::testing
