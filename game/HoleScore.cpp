#include "game/HoleScore.h"

namespace golf::kavrin {

void judgeHole(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  SamplePlayer& samples = game.core.samples;
  ScoreTally& tally = round.tally;

  round.recallF1 = RecallF1::HoleScorePanel;
  samples.playSample("sinkputt");
  for (int row = 1; row <= 10; ++row) {
    screen.moveCursor(row, 20);
    screen.spaces(55, OutputPath::Screen);
  }
  screen.moveCursor(10, 15);

  const float strokes = round.holeStrokes;
  const float par = round.currentHole.par;
  if (strokes == par + 2) {
    tally.doubleBogeys += 1;
    samples.playSample("doh");
    samples.playSample("doh");
    screen.streamLine("  A Double Bogey. Let The Next Foursome Play Through ");
  }
  if (strokes == par + 1) {
    tally.bogeys += 1;
    samples.playSample("doh");
    screen.streamLine("      A Bogey. Maybe The Next Hole Will Be Better.");
  }
  if (strokes == par) {
    tally.pars += 1;
    samples.playSample("nice");
    screen.streamLine("            A Par. Keep Up The Good Work.");
  }
  if (strokes > par + 2) {
    tally.awfulHoles += 1;
    samples.playSample("fun");
    screen.streamLine("       Maybe You Had Better Get Your Money Back.");
  }
  if (strokes == par - 1) {
    tally.birdies += 1;
    samples.playSample("woohoo");
    screen.streamLine("                A Birdie.");
  }
  if (strokes == par - 2) {
    if (par == 3) {
      tally.holesInOne += 1;
      samples.playSample("ohmygod");
      screen.streamLine("A Hole In One !!!!");
    } else {
      tally.eagles += 1;
      samples.playSample("wow");
      screen.streamLine("      An Eagle. You Should Be On The Tour.");
    }
  }
  if (strokes == par - 3) {
    tally.doubleEagles += 1;
    samples.playSample("wow");
    samples.playSample("woohoo");
    screen.streamLine(" A Double Eagle !!! Your Name Must Be BRAX");
  }
  if (strokes < par) {
    pauseFor(game.core, 1.2f);
    samples.playSample("clap");
  }
}

void writeHoleScorePanel(Game& game) {
  const RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  screen.moveCursor(1, 27);
  screen.streamText(" Your Score On Hole");
  screen.writeNumber(round.holeNumber - 1, OutputPath::Stream);
  screen.streamText("Was");
  screen.writeNumber(round.holeStrokes, OutputPath::Stream, true);
  screen.moveCursor(3, 29);
  screen.streamText(" Total Par So Far Is");
  screen.writeNumber(round.totalPar, OutputPath::Stream, true);
  screen.moveCursor(4, 28);
  screen.streamText(" Your Current Score Is");
  screen.writeNumber(round.totalStrokes, OutputPath::Stream, true);
  screen.moveCursor(25, 25);
  screen.streamText("    Strike Any Key To Continue  ");
}

void showHoleScore(Game& game) {
  RoundState& round = game.round;
  round.puttCount = 0;
  round.totalStrokes += round.holeStrokes;
  round.holeNumber += 1;
  writeHoleScorePanel(game);
  // F1 here writes the panel again and the wait goes on (the hot keys).
  game.waitKey();
  round.holeStrokes = 0;
}

}  // namespace golf::kavrin
