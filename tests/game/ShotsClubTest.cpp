// The bag panel, the club prompt and the two-key club dialogue.
#include <string>
#include <vector>

#include "GameHarness.h"
#include "game/ClubChoice.h"
#include "game/HotKeys.h"

namespace golf::kavrin::testing {
namespace {

// These tests call chooseClub directly rather than through a run, so a script that ends in the
// middle of the dialogue surfaces as ScriptExhausted, with the screen left as it was at that wait.
class ClubDialogue : public GameHarness {
 protected:
  ClubChoice choose(const std::vector<std::string>& keys) {
    typeKeys(keys);
    return chooseClub(game);
  }
};

TEST_F(ClubDialogue, KeysGiveTheClubAndItsEcho) {
  struct Case {
    std::vector<std::string> keys;
    ClubKind kind;
    int number;
    // Woods carry their own number, irons their number plus 9.5 (the 3 iron is 12.5, the 9 iron
    // 18.5), and the pitching wedge is 20 with number 0.
    float clubValue;
    const char* row14;
  };
  // A refused second key drops the first one as well: after 5 and x the player must press 5 again
  // before i gives the 5 iron.
  const Case cases[] = {
      {{"9", "i"}, ClubKind::Iron, 9, 18.5f, "9 IRON"},
      {{"1", "i"}, ClubKind::Iron, 1, 10.5f, "1 IRON"},
      {{"1", "w"}, ClubKind::Wood, 1, 1.0f, "1 WOOD"},
      {{"4", "W"}, ClubKind::Wood, 4, 4.0f, "4 WOOD"},
      {{"p", "w"}, ClubKind::PitchingWedge, 0, 20.0f, "PITCHING WEDGE"},
      {{"P", "W"}, ClubKind::PitchingWedge, 0, 20.0f, "PITCHING WEDGE"},
      // Refused: the 7 wood is not in the bag, p then i means nothing.
      {{"7", "w", "3", "i"}, ClubKind::Iron, 3, 12.5f, "3 IRON"},
      {{"p", "i", "2", "w"}, ClubKind::Wood, 2, 2.0f, "2 WOOD"},
      {{"5", "x", "5", "i"}, ClubKind::Iron, 5, 14.5f, "5 IRON"},
      // Ignored first keys: 0, a letter, a function key without a view.
      {{"0", "x", keys::F3, "6", "i"}, ClubKind::Iron, 6, 15.5f, "6 IRON"},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, so an echo left by the case before cannot satisfy the check of
    // row 14.
    FakePlatform platform;
    Game fresh(platform);
    platform.typeKeys(c.keys);
    const ClubChoice club = chooseClub(fresh);
    EXPECT_EQ(club.kind, c.kind) << c.keys.front();
    EXPECT_EQ(club.number, c.number) << c.keys.front();
    EXPECT_EQ(club.clubValue, c.clubValue) << c.keys.front();
    // Only as many columns as the expected name are compared: the longest, PITCHING WEDGE, fills
    // all 14, the others are shorter.
    EXPECT_EQ(platform.textAt(14, 10, 14).substr(0, strlen(c.row14)), c.row14)
        << c.keys.front();
    EXPECT_EQ(fresh.round.pitchingWedgeShot, c.kind == ClubKind::PitchingWedge);
    // Shows that the refused and ignored keys were really read and that the dialogue took no key
    // beyond the choice.
    EXPECT_TRUE(platform.scriptDone());
  }
}

TEST_F(ClubDialogue, EchoOfAPitchingWedgeIsLowerCase) {
  type("P");
  EXPECT_THROW(chooseClub(game), ScriptExhausted);
  expectTextAt(14, 10, "p ");
}

TEST_F(ClubDialogue, NumberAsksForIronOrWood) {
  // Draws the prompt first so that the blank row 15 below proves the old text was cleared.
  showClubPrompt(game);
  type("5");
  EXPECT_THROW(chooseClub(game), ScriptExhausted);
  EXPECT_EQ(trimmedRow(14), "         5");
  EXPECT_EQ(trimmedRow(15), "");
  EXPECT_EQ(trimmedRow(16), "  Choose I For Iron Or W For Wood");
  EXPECT_EQ(fake.cursorRow(), 14);
  EXPECT_EQ(fake.cursorColumn(), 11);
}

TEST_F(ClubDialogue, ARefusedWoodIsEchoedThenThePromptComesBack) {
  // The prompt is drawn over the echo: stop the script at the second key
  // to see the echo.
  showClubPrompt(game);
  // 7 is accepted as a first key because a 7 iron exists; only the w that would follow makes it a
  // refusal.
  type("7");
  EXPECT_THROW(chooseClub(game), ScriptExhausted);
  // Rows 14 to 17 are cleared for the echo.
  EXPECT_EQ(text(14, 1, 40), std::string(9, ' ') + "7" + std::string(30, ' '));
}

TEST_F(ClubDialogue, RefusalDrawsThePromptAgain) {
  typeKeys({"7", "w"});
  EXPECT_THROW(chooseClub(game), ScriptExhausted);
  expectTextAt(14, 4, " Choose Your Club.              ");
  expectTextAt(15, 5, "1-9 For Irons, 1-4 For Woods,");
  // The trailing blanks matter: the question for iron or wood reaches column 33 but this line ends
  // at 29, so without clearing, its last word "Wood" would remain.
  EXPECT_EQ(text(16, 1, 40), "    Or PW For Pitching Wedge.           ");
}

TEST_F(ClubDialogue, BagPanelAndPrompt) {
  // The name is 8 characters with its blanks and is written as it stands, which is why the title's
  // text starts at column 9.
  game.profile.playerName = " Bob    ";
  showClubBag(game);
  EXPECT_EQ(trimmedRow(20), " Bob     This Is Your Bag Of Clubs:");
  expectTextAt(20, 9, " This Is Your Bag Of Clubs: ");
  EXPECT_EQ(trimmedRow(21), "    Woods 1 thru 4 300 to 250 Yards");
  EXPECT_EQ(trimmedRow(22), "    Irons 1 thru 9 250 to   0 Yards");
  EXPECT_EQ(trimmedRow(23), "    Pitching Wedge 100 to   0 Yards");
  // Checks the blank after Yards, which trimmedRow cannot show.
  expectTextAt(21, 20, "300 to 250 Yards ");
  expectTextAt(25, 25, " Strike <F10> To Leave This Game ");
  expectTextAt(14, 4, " Choose Your Club.              ");
  expectTextAt(15, 5, "1-9 For Irons, 1-4 For Woods,");
  expectTextAt(16, 5, "Or PW For Pitching Wedge.");
}

TEST_F(ClubDialogue, PitchingWedgeAfterARecallAtTheSecondKey) {
  // The recalled view leaves the cursor at column 1: the wedge is written
  // there, the dialogue goes on and the club is chosen.
  struct Case {
    std::string recallKey;
    BallRecall ballRecall;
    int row;
  };
  // Each case pairs a recall key with the view it brings back and the row where that view leaves
  // the cursor: 17 for the hole's panel, 2 for the shot report.
  for (const Case& c : {Case{keys::F1, BallRecall::HolePanel, 17},
                        Case{keys::F2, BallRecall::ShotReport, 2}}) {
    FakePlatform platform;
    Game fresh(platform);
    // The Game is built by hand here, so the test itself installs the hot keys and reads the
    // terrain names before a recall is pressed.
    installHotKeys(fresh);
    readTerrainNames(fresh);
    fresh.round.lie = Terrain::Fairway;
    fresh.round.ballRecall = c.ballRecall;
    fresh.profile.playerName = " Bob    ";
    showClubBag(fresh);
    // The recall falls between the two keys of the wedge: p must still be remembered when w
    // arrives.
    platform.typeKeys({"p", c.recallKey, "w"});
    const ClubChoice club = chooseClub(fresh);
    EXPECT_EQ(club.kind, ClubKind::PitchingWedge) << c.row;
    EXPECT_EQ(club.clubValue, 20.0f) << c.row;
    EXPECT_EQ(platform.textAt(c.row, 1, 14), "PITCHING WEDGE") << c.row;
    EXPECT_TRUE(platform.scriptDone());
  }
}

}  // namespace
}  // namespace golf::kavrin::testing
