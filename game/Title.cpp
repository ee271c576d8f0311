/*
 * Draws the framed title screen, plays the fanfare and asks whether the player wants instructions.
 * A "y" leads into the instruction page, which returns through the title to the caller; an "n"
 * returns directly. Both waits take their keys from game.waitKey(), and all drawing goes through
 * the one screen in game.core.
 */
#include "game/Title.h"

#include <cmath>

#include "core/Core.h"
#include "core/Fanfare.h"
#include "core/Keys.h"

namespace golf::kavrin {

// The frame goes up first, so the name, the pause, the fanfare and the question all appear inside
// it.
void showTitle(Game& game) {
  Core& core = game.core;
  ConsoleScreen& screen = core.screen;

  // The side bars cover rows 2 to 22; rows 1 and 23 take the corners, each row being 1 + 78 + 1 =
  // 80 characters wide.
  for (int row = 2; row <= 22; ++row) {
    screen.moveCursor(row, 1);
    screen.writeText(charText(179));
    screen.moveCursor(row, 80);
    screen.writeText(charText(179));
  }
  screen.moveCursor(1, 1);
  screen.writeLine(charText(218) + repeatChar(78, 196) + charText(191));
  screen.moveCursor(23, 1);
  screen.writeText(charText(192) + repeatChar(78, 196) + charText(217));
  screen.moveCursor(2, 22);
  screen.streamLine(" kavrin");

  pauseFor(core, 2.5f);
  playFanfare(core, Reseed::AfterHit);

  screen.moveCursor(10, 22);
  screen.streamText(" Would You Like Instructions? <Y/N>");
  const WaitingFor answers(game.core.keyboard, oneOfKeys({"y", "n"}));
  // Any key other than y or n is dropped and the wait begins again, with the question left
  // standing.
  for (;;) {
    const KeyPress key = game.waitKey();
    if (key.keyLower == "n") return;
    if (key.keyLower == "y") {
      showInstructions(game);
      return;
    }
  }
}

void showInstructions(Game& game) {
  struct PageLine {
    int row;
    int column;
    const char* text;
  };
  static constexpr PageLine page[] = {
      {4, 12, " Welcome to the first tee.  When asked,  you will need to"},
      {5, 12, " tell the starter your handicap (1 to 30) and indicate if"},
      {6, 12, " your game is affected by any of the problem areas listed."},
      {7, 12, " It will be to your benefit to be honest in answering, as"},
      {8, 12, " it will emmulate your golfing abilities."},
      {10, 12, " Before each shot, the scene will be set for you. Respond"},
      {11, 12, " by  choosing the right club from your bag and pressing a"},
      {12, 12, " key to hit the ball when the sound indicater reaches the"},
      {13, 12, " power level that you want to hit the ball with"},
      {15, 12, " The  game is  programmed to mix  pre-set  club  distance"},
      {16, 12, " with your  indicated ` % ' of full swing to produce your"},
      {17, 12, " results."},
      {19, 12, " Obviously, the more you  play  and  learn the subtleties"},
      {20, 12, " of `club swing %,' the  better  you  will score."},
      {22, 17, " WHAT? YOU THOUGHT THIS WAS GOING TO BE EASY?"},
  };
  ConsoleScreen& screen = game.core.screen;
  // Each pass writes the same rows and columns again without clearing the screen first.
  for (;;) {
    for (const PageLine& line : page) {
      screen.moveCursor(line.row, line.column);
      screen.streamLine(line.text);
    }
    screen.moveCursor(25, 26);
    screen.streamText(" Strike Any Key To Continue");
    const KeyPress key = game.waitKey();
    // F1 and F2 show the page again.
    if (key.keyCode != keys::scanF1 && key.keyCode != keys::scanF2) return;
  }
}

}  // namespace golf::kavrin
