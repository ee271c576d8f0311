/*
 * Draws the boxed tee panel in the top left corner with the ground on both sides named below it,
 * and resets the round's recall and applause flags for a new hole. It reads currentHole and the
 * terrain names, so both must be filled first.
 */
#include "game/HolePanel.h"

#include "core/Core.h"
#include "game/ClubChoice.h"

namespace golf::kavrin {

void showHolePanel(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  const HoleRecord& hole = round.currentHole;

  // This value is what lets F2 bring the panel back. Clearing pitchingWedgeShot and puttShown
  // keeps the last hole's approach line and putt report from returning, and nearPinApplause arms
  // the applause for a close approach.
  round.ballRecall = BallRecall::HolePanel;
  round.pitchingWedgeShot = false;
  round.nearPinApplause = true;
  round.puttShown = false;

  const std::string side = charText(186);
  screen.moveCursor(1, 1);
  // One corner, 26 bars and one corner make 28 columns, which is why the right border below is put
  // at column 28.
  screen.writeLine(charText(201) + repeatChar(26, 205) + charText(187));

  screen.moveCursor(2, 1);
  screen.streamText(side + "    You Are At No.");
  screen.writeNumber(round.holeNumber, OutputPath::Stream);
  screen.streamLine("Tee");
  // The border gets its own cursor move because the width of the number before it varies.
  screen.moveCursor(2, 28);
  screen.writeLine(side);

  screen.moveCursor(3, 1);
  screen.streamText(side);
  screen.spaces(4, OutputPath::Stream);
  screen.streamText(" Distance");
  screen.writeNumber(round.distanceToHole, OutputPath::Stream);
  screen.streamLine("Yards");
  screen.moveCursor(3, 28);
  screen.writeLine(side);

  screen.moveCursor(4, 1);
  screen.streamText(side);
  screen.spaces(8, OutputPath::Stream);
  screen.streamText(" Par");
  screen.writeNumber(hole.par, OutputPath::Stream, true);
  screen.moveCursor(4, 28);
  screen.writeLine(side);

  screen.moveCursor(5, 1);
  screen.writeLine(charText(200) + repeatChar(26, 205) + charText(188));
  screen.writeLine("");  // row 6 keeps what it holds
  screen.writeText("On Your Left Is ");
  screen.writeLine(game.terrainNames.of(hole.leftTerrain));
  screen.writeText("On Your Right Is ");
  screen.writeLine(game.terrainNames.of(hole.rightTerrain));

  if (round.recallActive) {
    // The F2 recall: the prompt again; the interrupted wait then ends with
    // the F2 key, which the club dialogue does not take as an answer.
    showClubPrompt(game);
  }
}

}  // namespace golf::kavrin
