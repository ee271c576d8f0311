/*
 * Closes a hole: judgeHole compares the strokes with par, adds to the tally and announces the
 * result, then showHoleScore adds the strokes to the round, moves on to the next hole and waits at
 * the score panel. They must run in that order, because showHoleScore ends by clearing the strokes
 * that judgeHole reads.
 */
#include "game/HoleScore.h"

#include <vector>

namespace golf::kavrin {

namespace {

// A hole's verdict: when it holds, the count it adds to, the samples it
// plays (each to its end) and the line it writes from row 10, column 15.
struct Verdict {
  // A plain function pointer, so the lambdas in the table can capture nothing and must decide from
  // strokes and par alone.
  bool (*holds)(float strokes, float par);
  // Points to a member and not to a counter, so the constant table can serve whichever tally the
  // round holds.
  float ScoreTally::*count;
  std::vector<const char*> samples;
  const char* line;
};

// The tests must not overlap, or one hole would be counted twice. Two under par is split by par: 1
// stroke on a par 3 is a hole in one, 3 strokes on a par 5 an eagle. One stroke on a par 4 is
// three under and counts as a double eagle.
const Verdict verdicts[] = {
    {[](float s, float p) { return s == p + 2; },
     &ScoreTally::doubleBogeys,
     {"doh", "doh"},
     "  A Double Bogey. Let The Next Foursome Play Through "},
    {[](float s, float p) { return s == p + 1; },
     &ScoreTally::bogeys,
     {"doh"},
     "      A Bogey. Maybe The Next Hole Will Be Better."},
    {[](float s, float p) { return s == p; },
     &ScoreTally::pars,
     {"nice"},
     "            A Par. Keep Up The Good Work."},
    {[](float s, float p) { return s > p + 2; },
     &ScoreTally::awfulHoles,
     {"fun"},
     "       Maybe You Had Better Get Your Money Back."},
    {[](float s, float p) { return s == p - 1; },
     &ScoreTally::birdies,
     {"woohoo"},
     "                A Birdie."},
    {[](float s, float p) { return s == p - 2 && p == 3; },
     &ScoreTally::holesInOne,
     {"ohmygod"},
     "A Hole In One !!!!"},
    {[](float s, float p) { return s == p - 2 && p != 3; },
     &ScoreTally::eagles,
     {"wow"},
     "      An Eagle. You Should Be On The Tour."},
    {[](float s, float p) { return s == p - 3; },
     &ScoreTally::doubleEagles,
     {"wow", "woohoo"},
     " A Double Eagle !!! Your Name Must Be BRAX"},
};

}  // namespace

void judgeHole(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  SamplePlayer& samples = game.core.samples;
  ScoreTally& tally = round.tally;

  // From here on F1 brings back the score panel instead of the green.
  round.recall = Recall::HoleScore;
  samples.playSample("sinkputt");
  for (int row = 1; row <= 10; ++row) {
    screen.moveCursor(row, 20);
    screen.spaces(55, OutputPath::Screen);
  }
  screen.moveCursor(10, 15);

  const float strokes = round.holeStrokes;
  const float par = round.currentHole.par;
  // At most one verdict holds; every row is tried, as each was a test.
  for (const Verdict& verdict : verdicts) {
    if (!verdict.holds(strokes, par)) continue;
    tally.*verdict.count += 1;
    for (const char* sample : verdict.samples) samples.playSample(sample);
    screen.streamLine(verdict.line);
  }
  // Tested apart from the table, so a result with no row of its own, such as 1 stroke on a par 5,
  // is still applauded.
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
  // showHoleScore has already raised holeNumber, so the hole just played is one less: after hole 1
  // it holds 2 and the panel shows 1.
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
  // Added before the panel is written, so that the current score includes this hole. This happens
  // once for each hole, outside the part that F1 repeats.
  round.totalStrokes += round.holeStrokes;
  round.holeNumber += 1;
  writeHoleScorePanel(game);
  // F1 here writes the panel again and the wait goes on (the hot keys).
  game.waitKey();
  // Cleared only after the wait, because F1 during it writes the panel again from holeStrokes.
  round.holeStrokes = 0;
}

}  // namespace golf::kavrin
