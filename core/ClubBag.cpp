/*
 * Draws the bag panel and the club prompt, and turns two key presses into a club. The prompt fills
 * rows 14 to 16, and askClub reuses those rows for its echo and its iron-or-wood question. Nothing
 * is kept between calls: the result goes back in a ClubAttempt. askClub never redraws the prompt,
 * so a caller that asks again after a refusal has to draw it first.
 */
#include "core/ClubBag.h"

#include <algorithm>
#include <string>

#include "core/Core.h"

namespace golf {

void writeClubBag(Core& core, std::string_view owner, bool withLeaveLine,
                  OutputPath path) {
  ConsoleScreen& screen = core.screen;
  screen.moveCursor(20, 1);
  screen.put(owner, path);
  screen.putLine(" This Is Your Bag Of Clubs: ", path);

  struct BagRow {
    int row;
    const char* clubs;
    const char* yards;
  };
  static constexpr BagRow rows[] = {
      {21, "Woods 1 thru 4", "300 to 250 Yards "},
      {22, "Irons 1 thru 9", "250 to   0 Yards "},
      {23, "Pitching Wedge", "100 to   0 Yards "},
  };
  // On the stream path tabTo works from the stream's own count, which moveCursor leaves alone. The
  // putLine before each row sets it to 0, so the tab to 5 writes 4 blanks and, after a
  // 14-character label, the tab to 20 writes 1.
  for (const BagRow& bagRow : rows) {
    screen.moveCursor(bagRow.row, 1);
    screen.tabTo(5, path);
    screen.put(bagRow.clubs, path);
    screen.tabTo(20, path);
    screen.putLine(bagRow.yards, path);
  }

  if (withLeaveLine) {
    screen.moveCursor(25, 25);
    screen.put(" Strike <F10> To Leave This Game ", path);
  }
}

void writeClubPromptHead(Core& core) {
  core.screen.moveCursor(14, 4);
  core.screen.streamLine(" Choose Your Club.              ");
}

void writeClubPromptRest(Core& core, OutputPath path, bool blankRow16) {
  ConsoleScreen& screen = core.screen;
  screen.moveCursor(15, 5);
  screen.putLine("1-9 For Irons, 1-4 For Woods,", path);
  if (blankRow16) {
    // The hint covers columns 5 to 29 only; the iron-or-wood question askClub puts here reaches
    // column 33, so its tail would stay without the blanks.
    screen.moveCursor(16, 1);
    screen.spaces(40, path);
  }
  screen.moveCursor(16, 5);
  screen.putLine("Or PW For Pitching Wedge.", path);
}

void showClubPrompt(Core& core) {
  writeClubPromptHead(core);
  writeClubPromptRest(core, OutputPath::Screen, true);
}

ClubAttempt askClub(Core& core, const ClubDialogueRules& rules) {
  ConsoleScreen& screen = core.screen;
  ClubAttempt attempt;

  const KeyPress first = [&] {
    const WaitingFor answers(
        core.keyboard,
        oneOfKeys({"1", "2", "3", "4", "5", "6", "7", "8", "9", "p"}));
    return rules.waitKey();
  }();
  const bool isNumber = first.keyLower > "0" && first.keyLower <= "9";
  if (!isNumber && first.keyLower != "p") return attempt;  // Ignored
  const int number = isNumber ? static_cast<int>(first.keyValue) : 0;

  if (rules.clearsPromptRows) {
    for (int row = 14; row <= 17; ++row) {
      screen.moveCursor(row, 1);
      screen.spaces(40, OutputPath::Screen);
    }
  }
  screen.moveCursor(14, 10);
  screen.writeText(rules.echoAsTyped ? first.keyText : first.keyLower);
  if (isNumber) {
    screen.moveCursor(16, 2);
    screen.streamLine(" Choose I For Iron Or W For Wood");
    // Back to the cell after the echoed digit, so that 5 and then i read "5 IRON".
    screen.moveCursor(14, 11);
  }

  const KeyPress second = [&] {
    const WaitingFor answers(
        core.keyboard, isNumber ? oneOfKeys({"i", "w"}) : oneOfKeys({"w"}));
    return rules.waitKey();
  }();
  // From here an early return means a refusal. The club may be filled in all the same: 7 and then
  // w with largestWood 4 gives Refused with wood 7, so callers must look at the answer before the
  // club.
  attempt.answer = ClubAnswer::Refused;
  if (isNumber && second.keyLower == "w") {
    screen.writeText(" WOOD");
    attempt.club = {ClubKind::Wood, number, static_cast<float>(number)};
    if (number > rules.largestWood) return attempt;  // not in the bag
  } else if (isNumber && second.keyLower == "i") {
    screen.writeText(" IRON");
    attempt.club = {ClubKind::Iron, number, number + 9.5f};
  } else if (!isNumber && second.keyLower == "w") {
    // Over the echoed "p". A recall during the second key may have left the
    // cursor at column 1, where there is no column to its left.
    const ConsoleScreen::Cursors at = screen.cursors();
    screen.moveCursor(at.row, std::max(at.column - 1, 1));
    screen.writeText("PITCHING WEDGE");
    attempt.club = {ClubKind::PitchingWedge, 0, 20.0f};
  } else {
    return attempt;
  }
  attempt.answer = ClubAnswer::Chosen;
  return attempt;
}

}  // namespace golf
