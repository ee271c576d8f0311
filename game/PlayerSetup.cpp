/*
 * Fills the shared player profile from three questions. Their order matters: the handicap prompt
 * shows the name just typed, and the last screen remarks on a handicap below 4. The name is taken
 * as typed apart from its length, while the other two questions repeat until the answer is in
 * range. The shot code later reads the handicap and the problem area.
 */
#include "game/PlayerSetup.h"

#include <string>

#include "core/ConsoleScreen.h"
#include "core/Core.h"
#include "core/EntryLine.h"

namespace golf::kavrin {

namespace {

void askName(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  screen.clearScreen();
  screen.moveCursor(5, 20);
  screen.streamLine(" What Is Your Name? ");
  screen.moveCursor(23, 18);
  screen.streamLine("***** Enter Your Name And Strike Enter *****");
  // The blank covers the question mark; the name is echoed after it.
  screen.moveCursor(5, 38);
  screen.writeText(" ");
  // At most seven typed characters are kept behind a leading blank, so the name never exceeds
  // eight: ABCDEFGH is kept as ABCDEFG.
  game.profile.playerName = " " + readEntryLine(game.core).substr(0, 7);
}

void askHandicap(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  for (;;) {
    screen.moveCursor(7, 19);
    screen.streamText(" What Is Your Handicap ");
    screen.streamText(game.profile.playerName);
    screen.streamText("? ");
    // The screen-path cursor stays here, so the typed handicap is echoed
    // over the first asterisks of this line.
    screen.moveCursor(23, 16);
    screen.streamText("***** Enter Your Handicap And Strike Enter *****");
    const float handicap = numericValue(readEntryLine(game.core));
    if (handicap >= 0 && handicap <= 30) {
      game.profile.handicap = handicap;
      return;
    }
    // Clearing removes the rejected entry. The message on row 4 then stays in view, since the next
    // pass writes its prompts on rows 7 and 23.
    screen.clearScreen();
    screen.moveCursor(4, 15);
    screen.streamLine(" Please Enter An Amount Between 0 And 30 Inclusive");
  }
}

void askProblemArea(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  screen.clearScreen();
  if (game.profile.handicap < 4) {
    screen.moveCursor(4, 24);
    screen.streamLine(" You Should Be On The Tour!!");
  }
  screen.moveCursor(6, 19);
  screen.streamLine(" Difficulties At Golf Include The Following:");
  screen.moveCursor(7, 29);
  screen.writeLine("0 = HOOK                  ");
  // Rows 8 to 12, in the order of ProblemArea from 1 on; the digit shown must match the
  // enumerator's value.
  static constexpr const char* menu[] = {
      " 1 = SLICE                 ", " 2 = POOR DISTANCE         ",
      " 3 = PERFECT PLAYER        ", " 4 = SAND TRAP PLAY        ",
      " 5 = POOR PUTTING          ",
  };
  int row = 8;
  for (const char* line : menu) {
    screen.moveCursor(row++, 29);
    screen.streamLine(line);
  }
  const WaitingFor answers(game.core.keyboard, digitsBetween('0', '5'));
  for (;;) {
    screen.moveCursor(14, 29);
    screen.streamText(" Pick One of the above:");
    const KeyPress key = game.waitKey();
    if (isChoiceBetween(key, '0', '5')) {
      // The range check keeps the cast within the enumerators, from 0 for Hook to 5 for
      // PoorPutting.
      game.profile.problemArea = static_cast<ProblemArea>(key.keyValue);
      return;
    }
    showNotAChoice(game.core);
  }
}

}  // namespace

void askPlayerProfile(Game& game) {
  askName(game);
  askHandicap(game);
  askProblemArea(game);
}

}  // namespace golf::kavrin
