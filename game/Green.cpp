#include "game/Green.h"

#include "core/Exact.h"
#include "core/PuttMeter.h"
#include "core/PuttingStrip.h"
#include "game/HoleScore.h"

namespace golf::kavrin {

namespace {

BallOnGreen ballOf(RoundState& round) {
  return BallOnGreen{round.pinDistance, round.ballSide, round.ballColumn,
                     round.holeStrokes};
}

// Whether the approach shot's line goes on row 1: after an approach with
// the pitching wedge (but not out of the greenside sand), and again when
// the screen that showed it is recalled.
bool takesApproachLine(RoundState& round) {
  if (round.ballRecall == BallRecall::PuttingScreenWithApproach) {
    round.pitchingWedgeShot = true;
  }
  if (round.greensideSand) {
    round.greensideSand = false;
    round.pitchingWedgeShot = false;
  }
  if (!round.pitchingWedgeShot) return false;
  round.pitchingWedgeShot = false;
  round.ballRecall = BallRecall::PuttingScreenWithApproach;
  return true;
}

// The first putting screen of a hole applauds once at most: a hard
// approach swing, or else a ball left within 9 feet.
bool takesApplause(RoundState& round) {
  bool applause = false;
  if (round.applausePending) {
    round.applausePending = false;
    applause = round.meterStop > 72;
  }
  if (round.nearPinApplause && round.pinDistance < 10) applause = true;
  round.nearPinApplause = false;
  return applause;
}

void writeApproachLine(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  screen.moveCursor(1, 1);
  screen.streamText(" shot whent ");
  screen.writeNumber(roundToFloat(Exact(game.round.swingPower) * 100),
                     OutputPath::Stream);
  screen.streamLine(" yards");
}

void writeDistanceLine(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  const float distance = game.round.pinDistance;
  screen.moveCursor(1, 29);
  screen.streamText(" You're On The Green");
  screen.writeNumber(distance, OutputPath::Stream);
  screen.streamText(distance < 2 ? "foot" : "feet");
  screen.streamLine(" From The Pin ");
}

void writeGreenStatus(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  const RoundState& round = game.round;
  screen.moveCursor(25, 26);
  screen.writeText("Strike <F10> To Leave This Game");
  screen.moveCursor(3, 38);
  screen.writeText(" Par");
  screen.writeNumber(round.currentHole.par, OutputPath::Screen, true);
  screen.moveCursor(5, 36);
  screen.writeText(" Strokes");
  screen.writeNumber(round.holeStrokes, OutputPath::Screen, true);
  screen.moveCursor(9, 28);
  screen.streamLine(" Strike Space Bar To Putt ");
}

// A key that closed the exit menu does not start the putt: the prompt is
// written again and the next key does.
void waitForReadyKey(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  for (;;) {
    screen.moveCursor(8, 22);
    screen.streamLine(" press any key when you are ready to putt");
    game.waitKey();
    if (!game.round.menuShown) return;
    game.round.menuShown = false;
  }
}

// Steps of the putting screen shared by the screen and its redraw, from
// the approach line on.
void writeGreenScreen(Game& game) {
  RoundState& round = game.round;
  round.greenShown = true;
  if (takesApproachLine(round)) writeApproachLine(game);
  game.core.keyboard.readPending();
  writeDistanceLine(game);
  if (takesApplause(round)) {
    pauseFor(game.core, 3.0f);
    game.core.samples.playSample("clap");
  }
  writeGreenStatus(game);
  waitForReadyKey(game);
}

}  // namespace

void arriveOnGreen(Game& game) {
  RoundState& round = game.round;
  round.ballSide = 1;
  round.ballColumn = 2;
  game.core.screen.clearScreen();
  drawPuttingStrip(game.core);
  game.core.keyboard.readPending();
  if (!rollBall(game.core, ballOf(round), round.puttStrength)) {
    playGreen(game, GreenView::GreenScreen);
  }
  finishHole(game);
}

void playGreen(Game& game, GreenView view) {
  for (;;) {
    try {
      switch (view) {
        case GreenView::PuttReport:
          showPuttReport(game);
          break;
        case GreenView::GreenScreen:
          showGreenScreen(game);
          break;
        case GreenView::RedrawGreenScreen:
          redrawGreenScreen(game);
          break;
      }
      if (startPutt(game)) return;
      view = game.round.greenShown ? GreenView::PuttReport
                                   : GreenView::GreenScreen;
    } catch (const GreenTransfer& transfer) {
      view = transfer.to;
    }
  }
}

void showGreenScreen(Game& game) {
  game.round.ballRecall = BallRecall::PuttingScreen;
  writeGreenScreen(game);
}

void redrawGreenScreen(Game& game) { writeGreenScreen(game); }

bool startPutt(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;

  round.ballRecall = BallRecall::Nothing;
  round.meterStop = 0;
  round.meterStop = runPuttMeter(game.core);
  round.recall = Recall::Green;
  round.ballRecall = BallRecall::Nothing;
  round.puttStrength = puttStrengthFor(round.meterStop);

  screen.moveCursor(7, 1);
  screen.spaces(40, OutputPath::Screen);
  game.core.samples.playSample("hitputt");
  screen.moveCursor(5, 44);
  screen.writeLine(std::string(7, ' '));

  aimPutt(ballOf(round), round.puttCount, round.puttLength, round.puttStrength,
          game.profile.handicap);
  if (ballDrops(round.pinDistance)) {
    // The ball is on its way into the hole: from here on the recall keys
    // no longer bring back a green whose ball could be putted again.
    round.greenShown = false;
    round.puttShown = false;
  }
  return rollBall(game.core, ballOf(round), round.puttStrength);
}

void showPuttReport(Game& game) {
  RoundState& round = game.round;
  round.puttShown = true;
  game.core.screen.moveCursor(1, 1);
  game.core.screen.spaces(29, OutputPath::Screen);
  writePuttReport(game.core, round.puttLength);
  showGreenScreen(game);
}

void finishHole(Game& game) {
  game.round.greenShown = false;
  game.round.puttShown = false;
  judgeHole(game);
  showHoleScore(game);
}

}  // namespace golf::kavrin
