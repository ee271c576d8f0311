/*
 * Turns a played shot into strokes, a possible penalty and the report text, then asks for the next
 * club. A ball in the lake or out of bounds takes a detour: the penalty puts the ball back in
 * game.round and enters the same report routine a second time. A recall only rewrites the lines
 * from the stored round.
 */
#include "game/ShotReport.h"

#include <cmath>

#include "core/Core.h"
#include "core/SwingMeter.h"
#include "game/ClubChoice.h"

namespace golf::kavrin {

namespace {

// The three lines from row 2; the trees' sound only when the report is
// shown for the shot, not when it is recalled.
void writeReportLines(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  if (round.lie == Terrain::Trees && !round.recallActive) {
    game.core.samples.playSample("woods");
  }
  screen.moveCursor(2, 1);
  screen.streamText(" Shot Went");
  screen.writeNumber(round.shotDistance, OutputPath::Stream);
  screen.streamLine("Yards.");
  screen.streamText(" It's");
  screen.writeNumber(round.pinDistance, OutputPath::Stream);
  screen.streamLine("Yards From The Green");
  screen.streamText(" And Is");
  screen.writeNumber(std::floor(round.offLine), OutputPath::Stream);
  screen.streamText("Yards Off Line In ");
  screen.streamLine(game.terrainNames.of(round.lie));
}

// countStroke is false only on the pass takePenalty makes, whose swing is already counted. A first
// shot into the lake takes holeStrokes from 0 to 1 here and to 2 in takePenalty, and the second
// pass leaves it at 2.
void reportShot(Game& game, bool countStroke) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  screen.moveCursor(2, 1);
  if (countStroke) round.holeStrokes += 1;
  if (round.lie == Terrain::BigLake || round.lie == Terrain::OutOfBounds) {
    takePenalty(game);
    // The pass made inside takePenalty has already written the report and the club prompt.
    return;
  }
  screen.spaces(40, OutputPath::Screen);
  round.ballRecall = BallRecall::ShotReport;
  writeReportLines(game);
  if (round.lie == Terrain::Fairway && round.applausePending) {
    // Spent on the first fairway report, whether or not the swing earns the clap.
    round.applausePending = false;
    if (isGreatSwing(round.meterStop)) {
      pauseFor(game.core, 4.2f);
      game.core.samples.playSample("clap");
    }
  }
  showClubPrompt(game);
}

}  // namespace

void showShotReport(Game& game) { reportShot(game, true); }

void recallShotReport(Game& game) {
  game.round.recallActive = true;
  writeReportLines(game);
}

void takePenalty(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  game.core.samples.playSample(round.lie == Terrain::BigLake ? "splash"
                                                             : "woods");
  game.core.samples.playSample("pen");
  // Must be cleared before the second pass: the lie is fairway by then, and a great swing would be
  // applauded after its penalty.
  round.applausePending = false;
  // Needs the lie as it was; below it becomes fairway.
  screen.streamLine(" Shot Went Into " + game.terrainNames.of(round.lie));
  round.holeStrokes += 1;
  screen.streamLine(" Penalty Stroke Accessed. ");
  screen.writeLine("Hit From Same Location");
  round.penaltyTaken = true;

  // Back to where the shot was played from, counted as fairway.
  round.lie = Terrain::Fairway;
  round.distanceToHole = round.previousDistance;
  round.pinDistance = round.previousDistance;
  round.shotDistance = 0;
  round.offLine = 0;
  // With the lie now fairway this pass cannot come back here, so the two functions call each other
  // only once per shot.
  reportShot(game, false);
}

}  // namespace golf::kavrin
