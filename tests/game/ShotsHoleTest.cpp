// The course table, the hole picture and the hole panel.
#include <map>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "game/HolePanel.h"
#include "game/HolePicture.h"
#include "game/HotKeys.h"

namespace golf::kavrin::testing {
namespace {

TEST(CourseTable, ThreeCoursesOfPar72AndTheirLengths) {
  const float lengths[] = {6347, 7470, 8173};
  for (int course = 1; course <= 3; ++course) {
    float par = 0, length = 0;
    for (int hole = 1; hole <= 18; ++hole) {
      const HoleRecord& record = holeRecord(course, hole);
      // Sums of whole numbers this small are exact in float, so the totals can be compared with
      // EXPECT_EQ and need no tolerance.
      par += record.par;
      length += record.length;
      // This row is the G of the pictures below. The green fills rows G - 3 and G - 2, so the
      // bounds keep it between rows 3 and 14, under the top border and well above the tee on rows
      // 21 to 23.
      EXPECT_GE(record.greenRow(), 6);
      EXPECT_LE(record.greenRow(), 16);
    }
    EXPECT_EQ(par, 72) << course;
    EXPECT_EQ(length, lengths[course - 1]) << course;
  }
  const HoleRecord& c2h13 = holeRecord(2, 13);
  // AdjacentFairway and Fairway are separate terrains and must stay so in the table: hole 13 has
  // the first on both sides, hole 5 has the second on its right.
  EXPECT_EQ(c2h13.leftTerrain, Terrain::AdjacentFairway);
  EXPECT_EQ(c2h13.rightTerrain, Terrain::AdjacentFairway);
  EXPECT_EQ(holeRecord(2, 5).rightTerrain, Terrain::Fairway);
  const HoleRecord& last = holeRecord(3, 18);
  EXPECT_EQ(last.par, 4);
  EXPECT_EQ(last.length, 489);
  EXPECT_EQ(last.fairwayWidth, 32);
  EXPECT_EQ(last.pictureGreen, 6);
}

// The picture's half of the screen, columns 41 to 79, as drawn with
// stand-ins for the code-page-437 characters.
const std::map<char, std::uint8_t> pictureGlyphs = {
    {'a', 218}, {'b', 191}, {'c', 192}, {'d', 217}, {'-', 196},
    {'|', 179}, {'>', 195}, {'<', 180}, {'o', 248}, {'#', 178},
    {';', 177}, {':', 176}, {'&', 5},   {'$', 219}, {'w', 175},
};

class HolePictureTest : public GameHarness {
 protected:
  // Compares the screen cell by cell with 23 strings of 39 characters, where rows[0] is screen row
  // 1 and the first character is column 41. The cells outside the picture must be blank as well,
  // so a stray write beside it also fails the test.
  void expectPicture(const std::vector<std::string>& rows) {
    // ASSERT leaves this helper at once, which keeps rows[r - 1] in range; the test that called it
    // still runs on. The width check below protects line[i] in the same way.
    ASSERT_EQ(rows.size(), 23u);
    for (int r = 1; r <= 23; ++r) {
      const std::string& line = rows[r - 1];
      ASSERT_EQ(line.size(), 39u) << "row " << r;
      for (int i = 0; i < 39; ++i) {
        const auto found = pictureGlyphs.find(line[i]);
        const std::uint8_t expected = found == pictureGlyphs.end()
                                          ? static_cast<std::uint8_t>(line[i])
                                          : found->second;
        EXPECT_EQ(glyph(r, 41 + i), expected)
            << "row " << r << ", column " << 41 + i;
      }
      EXPECT_EQ(text(r, 1, 40), std::string(40, ' ')) << "row " << r;
      EXPECT_EQ(glyph(r, 80), ' ') << "row " << r;
    }
  }
  void draw(int course, int hole) {
    atHole(course, hole);
    drawHolePicture(game);
  }
};

// Columns 41 to 79, tens over units:
//   4444444445555555555666666666677777777
//   1234567890123456789012345678901234567

TEST_F(HolePictureTest, Course2Hole10FairwayLeftOutOfBoundsRight) {
  // Fairway on the left draws nothing there. The OUT OF BOUNDS letters stand in column 70 on rows
  // 7 to 19 whatever G is, so on this short hole they begin above the green, which is on rows 13
  // and 14.
  draw(2, 10);  // G = 16: the shortest fairway
  // A backslash is written as two characters in these strings but fills one column, so source rows
  // with a left edge at the bottom look one column too wide.
  expectPicture({
      "a-------------------------------------b",   // 1
      "|                                     |",   // 2
      "|                                     |",   // 3
      "|                                     |",   // 4
      "|                                     |",   // 5
      "|                                     |",   // 6
      "|                            O        |",   // 7
      "|                            U        |",   // 8
      "|                            T        |",   // 9
      "|                                     |",   // 10
      "|                            O        |",   // 11
      "|                            F        |",   // 12
      "|                #####                |",   // 13
      "|                #####       B        |",   // 14
      "|              /       \\     O        |",  // 15
      "|             |         |    U        |",   // 16
      "|             |         |    N        |",   // 17
      "|              \\       /     D        |",  // 18
      "|               \\     /      S        |",  // 19
      "|                \\   /                |",  // 20
      "|                cb ad                |",   // 21
      "|                 >-<                 |",   // 22
      "c-----------------doc-----------------d",   // 23
  });
}

TEST_F(HolePictureTest, Course1Hole6OutOfBoundsLeftLakeRight) {
  // On the left the letters stand in column 50, on the same rows 7 to 19. The lake runs from row G
  // to row 17 and replaces the fairway's right edge in column 65: its first and last rows are five
  // wide, from 65, and those between are seven wide, from 64 to 70.
  draw(1, 6);  // G = 8
  expectPicture({
      "a-------------------------------------b",   // 1
      "|                                     |",   // 2
      "|                                     |",   // 3
      "|                                     |",   // 4
      "|                #####                |",   // 5
      "|                #####                |",   // 6
      "|        O     /       \\              |",  // 7
      "|        U    |         wwwww         |",   // 8
      "|        T    |        wwwwwww        |",   // 9
      "|             |        wwwwwww        |",   // 10
      "|        O    |        wwwwwww        |",   // 11
      "|        F    |        wwwwwww        |",   // 12
      "|             |        wwwwwww        |",   // 13
      "|        B    |        wwwwwww        |",   // 14
      "|        O    |        wwwwwww        |",   // 15
      "|        U    |        wwwwwww        |",   // 16
      "|        N    |         wwwww         |",   // 17
      "|        D     \\       /              |",  // 18
      "|        S      \\     /               |",  // 19
      "|                \\   /                |",  // 20
      "|                cb ad                |",   // 21
      "|                 >-<                 |",   // 22
      "c-----------------doc-----------------d",   // 23
  });
}

TEST_F(HolePictureTest, Course1Hole9OutOfBoundsLeftRoughRight) {
  // Rough replaces the right edge from row G - 1 down to row 20, slants included. It is four wide
  // on rows G - 1 and G, five on rows G + 1 to 17, then narrows to four, three and one as the
  // fairway closes on the tee. A smaller G adds five-wide rows: eleven here, nine at G = 8.
  draw(1, 9);  // G = 6: the longest fairway
  expectPicture({
      "a-------------------------------------b",   // 1
      "|                                     |",   // 2
      "|                #####                |",   // 3
      "|                #####                |",   // 4
      "|              /       ;;;;           |",   // 5
      "|             |         ;;;;          |",   // 6
      "|        O    |         ;;;;;         |",   // 7
      "|        U    |         ;;;;;         |",   // 8
      "|        T    |         ;;;;;         |",   // 9
      "|             |         ;;;;;         |",   // 10
      "|        O    |         ;;;;;         |",   // 11
      "|        F    |         ;;;;;         |",   // 12
      "|             |         ;;;;;         |",   // 13
      "|        B    |         ;;;;;         |",   // 14
      "|        O    |         ;;;;;         |",   // 15
      "|        U    |         ;;;;;         |",   // 16
      "|        N    |         ;;;;;         |",   // 17
      "|        D     \\       ;;;;           |",  // 18
      "|        S      \\     ;;;             |",  // 19
      "|                \\   ;                |",  // 20
      "|                cb ad                |",   // 21
      "|                 >-<                 |",   // 22
      "c-----------------doc-----------------d",   // 23
  });
}

TEST_F(HolePictureTest, Course2Hole11RoughBothSidesInTwoShades) {
  // The sides are not mirror images near the green. On rows 7 and 8 the right rough starts on the
  // fairway's edge, in columns 64 and 65, but the left rough ends one column inside it, in columns
  // 57 and 56. From row 9 down both meet the edge exactly.
  draw(2, 11);  // G = 8: light shade on the left, medium on the right
  expectPicture({
      "a-------------------------------------b",  // 1
      "|                                     |",  // 2
      "|                                     |",  // 3
      "|                                     |",  // 4
      "|                #####                |",  // 5
      "|                #####                |",  // 6
      "|            ::::      ;;;;           |",  // 7
      "|           ::::        ;;;;          |",  // 8
      "|         :::::         ;;;;;         |",  // 9
      "|         :::::         ;;;;;         |",  // 10
      "|         :::::         ;;;;;         |",  // 11
      "|         :::::         ;;;;;         |",  // 12
      "|         :::::         ;;;;;         |",  // 13
      "|         :::::         ;;;;;         |",  // 14
      "|         :::::         ;;;;;         |",  // 15
      "|         :::::         ;;;;;         |",  // 16
      "|         :::::         ;;;;;         |",  // 17
      "|           ::::       ;;;;           |",  // 18
      "|             :::     ;;;             |",  // 19
      "|                :   ;                |",  // 20
      "|                cb ad                |",  // 21
      "|                 >-<                 |",  // 22
      "c-----------------doc-----------------d",  // 23
  });
}

TEST_F(HolePictureTest, Course1Hole15LakeBothSides) {
  // The lakes do mirror each other about column 60: columns 50 to 56 and 64 to 70 on the wide
  // rows, which leaves seven columns of fairway between them. The slanted edges on row 7 and rows
  // 18 to 20 stay visible because water covers rows 8 to 17.
  draw(1, 15);  // G = 8
  expectPicture({
      "a-------------------------------------b",   // 1
      "|                                     |",   // 2
      "|                                     |",   // 3
      "|                                     |",   // 4
      "|                #####                |",   // 5
      "|                #####                |",   // 6
      "|              /       \\              |",  // 7
      "|         wwwww         wwwww         |",   // 8
      "|        wwwwwww       wwwwwww        |",   // 9
      "|        wwwwwww       wwwwwww        |",   // 10
      "|        wwwwwww       wwwwwww        |",   // 11
      "|        wwwwwww       wwwwwww        |",   // 12
      "|        wwwwwww       wwwwwww        |",   // 13
      "|        wwwwwww       wwwwwww        |",   // 14
      "|        wwwwwww       wwwwwww        |",   // 15
      "|        wwwwwww       wwwwwww        |",   // 16
      "|         wwwww         wwwww         |",   // 17
      "|              \\       /              |",  // 18
      "|               \\     /               |",  // 19
      "|                \\   /                |",  // 20
      "|                cb ad                |",   // 21
      "|                 >-<                 |",   // 22
      "c-----------------doc-----------------d",   // 23
  });
}

TEST_F(HolePictureTest, SandAndTreesOnBothSides) {
  // No hole has sand beside its fairway; the picture draws it all the same
  // (the upper block only when the green lies high).
  atHole(1, 4);  // trees both sides, G = 12
  // The terrain is changed in the round's current hole after atHole has filled it; a later atHole
  // loads the hole afresh and undoes the change.
  game.round.currentHole.leftTerrain = Terrain::SandTrap;
  game.round.currentHole.rightTerrain = Terrain::SandTrap;
  drawHolePicture(game);
  // The lower sand block is on rows 14 to 17 at either height of the green: columns 54 to 57 on
  // the left and 65 to 68 on the right.
  for (int r = 14; r <= 17; ++r) {
    EXPECT_EQ(text(r, 54, 4), std::string(4, '\xdb')) << r;
    EXPECT_EQ(text(r, 65, 4), std::string(4, '\xdb')) << r;
  }
  // With G = 12 the upper block is left out, so the cells beside the green stay blank.
  EXPECT_EQ(text(10, 65, 4), "    ");
  game.round.currentHole.pictureGreen = 4;  // G = 8
  drawHolePicture(game);
  // Row G - 1 of the left block sits one column further left than the row below it: it fills
  // columns 53 to 56, where 56 is the slanted edge's column, and the trailing blank proves that it
  // stops there.
  EXPECT_EQ(text(7, 53, 5), "\xdb\xdb\xdb\xdb ");
  EXPECT_EQ(text(8, 54, 4), std::string(4, '\xdb'));
  EXPECT_EQ(text(7, 65, 4), std::string(4, '\xdb'));
  EXPECT_EQ(text(11, 65, 4), std::string(4, '\xdb'));

  // Loading the hole again brings back the trees and the green's own height, both overwritten
  // above.
  atHole(1, 4);
  drawHolePicture(game);
  // Trees: four on the left from column 52, four on the right from 65.
  EXPECT_EQ(text(15, 52, 4), "\x05\x05\x05\x05");
  EXPECT_EQ(text(15, 65, 4), "\x05\x05\x05\x05");
  EXPECT_EQ(text(15, 55, 2), "\x05 ");  // over the fairway's left edge
  // Row 19 has three trees, ending in column 57 where the slanted edge would be, so they narrow
  // towards the tee as the rough does.
  EXPECT_EQ(text(19, 55, 3), "\x05\x05\x05");
  EXPECT_EQ(text(11, 53, 4), "\x05\x05\x05\x05");  // row G - 1
}

class HolePanelTest : public GameHarness {};

TEST_F(HolePanelTest, PanelOfHoleOneAndHoleEighteen) {
  atHole(1, 1);
  showHolePanel(game);
  const std::string side = "\xba";
  EXPECT_EQ(text(1, 1, 28), "\xc9" + std::string(26, '\xcd') + "\xbb");
  EXPECT_EQ(text(2, 1, 28), side + "    You Are At No. 1 Tee  " + side);
  EXPECT_EQ(text(3, 1, 28), side + "     Distance 501 Yards   " + side);
  EXPECT_EQ(text(4, 1, 28), side + "         Par 5            " + side);
  EXPECT_EQ(text(5, 1, 28), "\xc8" + std::string(26, '\xcd') + "\xbc");
  EXPECT_EQ(trimmedRow(6), "");
  EXPECT_EQ(trimmedRow(7), "On Your Left Is Deep Rough");
  EXPECT_EQ(trimmedRow(8), "On Your Right Is Trees");
  EXPECT_EQ(game.round.totalPar, 0);  // the hole's start counts the par
  EXPECT_TRUE(game.round.nearPinApplause);

  // Holes 1 and 18 are both par 5, so without clearing, the Par line left from the first panel
  // could satisfy the check on the second.
  game.core.screen.clearScreen();
  atHole(1, 18);
  showHolePanel(game);
  // The second digit takes one of the blanks after Tee, so the inside stays 26 wide and the right
  // border stays in column 28.
  EXPECT_EQ(text(2, 1, 28), side + "    You Are At No. 18 Tee " + side);
  EXPECT_EQ(text(3, 1, 28), side + "     Distance 450 Yards   " + side);
  EXPECT_EQ(text(4, 1, 28), side + "         Par 5            " + side);

  game.core.screen.clearScreen();
  atHole(2, 10);
  showHolePanel(game);
  EXPECT_EQ(trimmedRow(7), "On Your Left Is Fairway");
  EXPECT_EQ(trimmedRow(8), "On Your Right Is Out Of Bounds");
}

TEST_F(HolePanelTest, FTwoShowsThePanelAgainAndCountsNothing) {
  installHotKeys(game);
  atHole(1, 1);
  showHolePanel(game);
  // The par is compared with its value before the key, so the check holds whatever the hole's
  // start has counted by then.
  const float parBefore = game.round.totalPar;
  // On an empty screen, whatever is found below must have been written in answer to F2.
  game.core.screen.clearScreen();
  // The panel again without the picture, then the club prompt; the wait
  // gives F2 to that prompt, which asks again.
  type(keys::F2);
  // F2 is acted on during the wait and is still returned to the caller, so code that waits for a
  // key must expect to receive it.
  EXPECT_EQ(game.waitKey().keyText, keys::F2);
  const std::string side = "\xba";
  EXPECT_EQ(text(3, 1, 28), side + "     Distance 501 Yards   " + side);
  EXPECT_EQ(trimmedRow(8), "On Your Right Is Trees");
  EXPECT_EQ(trimmedRow(14), "    Choose Your Club.");
  // The picture's frame would show on this row in columns 41 and 79.
  EXPECT_EQ(trimmedRow(12), "");  // no picture
  EXPECT_EQ(game.round.totalPar, parBefore);
}

}  // namespace
}  // namespace golf::kavrin::testing
