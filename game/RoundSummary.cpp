/*
 * Shows the end of a round: the holes tallied by verdict, the strokes against par, then the course
 * record. The first showing and the F1 recall share one card writer and differ only in the record
 * call that follows it. The card is drawn wholly from game.round and changes none of its totals,
 * so it can be written again.
 */
#include "game/RoundSummary.h"

#include <cmath>

#include "game/CourseRecords.h"

namespace golf::kavrin {

namespace {

void countLine(ConsoleScreen& screen, int row, float count, const char* label) {
  screen.moveCursor(row, 29);
  screen.writeNumber(count, OutputPath::Stream);
  screen.streamLine(label);
}

// The score card, with its pause and applause for a round under par.
void writeScoreCard(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  const ScoreTally& tally = round.tally;

  // Set before anything is drawn, so an F1 at a later key wait finds the card as the last view.
  round.recall = Recall::ScoreCard;
  screen.clearScreen();
  screen.moveCursor(1, 26);
  screen.streamLine(" Your Score Is As Follows:");
  countLine(screen, 3, tally.awfulHoles, " Awful Shots");
  countLine(screen, 4, tally.doubleBogeys, "Double Bogeys");
  countLine(screen, 5, tally.bogeys, "Bogeys");
  countLine(screen, 6, tally.pars, "Pars");
  countLine(screen, 7, tally.birdies, "Birdies");
  countLine(screen, 8, tally.eagles, "Eagles");
  countLine(screen, 9, tally.doubleEagles, "Double Eagle");
  countLine(screen, 10, tally.holesInOne, "Hole In One");

  screen.moveCursor(12, 26);
  screen.streamText(" Par For This Course Is");
  screen.writeNumber(round.totalPar, OutputPath::Stream, true);
  screen.moveCursor(13, 30);
  screen.streamText(" Your Score Was");
  screen.writeNumber(round.totalStrokes, OutputPath::Stream, true);
  screen.moveCursor(14, 30);
  screen.streamText(" Which is");
  if (round.totalStrokes == round.totalPar) {
    screen.streamLine(" par");
  } else {
    // The sign is dropped here and the word carries it: par 72 with 70 strokes gives 2 and
    // "under", with 75 strokes 3 and "over".
    screen.writeNumber(std::fabs(round.totalPar - round.totalStrokes),
                       OutputPath::Stream);
    screen.streamText(round.totalStrokes < round.totalPar ? "under" : "over");
    screen.streamLine(" par");
  }

  if (round.totalStrokes < round.totalPar) {
    // Seven pauses of 1.2 make 8.4 in all, with the whole card already on the screen.
    for (int pause = 0; pause < 7; ++pause) pauseFor(game.core, 1.2f);
    game.core.samples.playSample("clap");
  }
}

}  // namespace

void showRoundSummary(Game& game) {
  writeScoreCard(game);
  checkCourseRecord(game);
}

void recallRoundSummary(Game& game) {
  writeScoreCard(game);
  recallCourseRecord(game);
}

}  // namespace golf::kavrin
