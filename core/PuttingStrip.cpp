/*
 * Draws the putting strip and rolls a putted ball along it, one column per foot. rollBall starts
 * from the distance left after the putt, negative when it runs past the hole, and settles whether
 * the ball drops before turning that distance into a column. It leaves side, column and distance
 * ready for the next putt.
 */
#include "core/PuttingStrip.h"

#include <cmath>

#include "core/Core.h"
#include "core/Exact.h"

namespace golf {

namespace {

constexpr std::uint8_t lightShade = 176;
constexpr std::uint8_t darkShade = 178;
constexpr std::uint8_t fullBlock = 219;
constexpr std::uint8_t ballGlyph = 2;
constexpr float captureFeet = 1.4f;

// The strip, the ball and the flag are a picture, never read out.
void putAt(Core& core, int row, int column, const std::string& text) {
  const ConsoleScreen::DrawnAs drawing(core.screen,
                                       ConsoleScreen::Cells::Picture);
  core.screen.moveCursor(row, column);
  core.screen.writeText(text);
}

int columnOf(float value) { return static_cast<int>(std::nearbyint(value)); }

void drawFlag(Core& core) {
  for (int row = ballRow; row >= 19; --row) {
    putAt(core, row, holeColumn, charText(fullBlock));
  }
  for (int row = 18; row >= 17; --row) {
    putAt(core, row, holeColumn,
          charText(fullBlock) + repeatChar(4, darkShade));
  }
}

// From the column the ball stands at to `to`, one column per step: the
// cell it leaves is blanked and the ball drawn in the next one.
void rollAlongRow(Core& core, int from, int to) {
  if (from == to) {
    putAt(core, ballRow, to, charText(ballGlyph));
    return;
  }
  const int step = to > from ? 1 : -1;
  for (int column = from; column != to; column += step) {
    putAt(core, ballRow, column, " ");
    putAt(core, ballRow, column + step, charText(ballGlyph));
  }
}

}  // namespace

void drawPuttingStrip(Core& core) {
  putAt(core, stripRow, 1, repeatChar(78, lightShade));
  putAt(core, stripRow, holeColumn, " ");
}

bool ballDrops(float pinDistance) {
  return pinDistance >= -captureFeet && pinDistance <= captureFeet;
}

bool rollBall(Core& core, BallOnGreen ball, float puttStrength) {
  float& distance = ball.pinDistance;
  if (distance > longestPutt) distance = longestPutt;
  if (ballDrops(distance)) distance = 0;
  ball.strokes += 1;
  // Whole feet from here on: 2.7 becomes 3, 1.5 becomes 1 and -1.5 becomes -2. A miss is beyond
  // 1.4 either way, so it cannot round to 0, and 0 below means the ball dropped.
  distance = floorToFloat(Exact(distance) + 0.4f);

  float target =
      roundToFloat(Exact(holeColumn) - Exact(ball.ballSide) * distance);
  // The next roll blanks from one column left of this, which must not fall below column 1.
  if (target < 2) target = 3;
  const int from = columnOf(ball.ballColumn);
  const int to = columnOf(target);

  putAt(core, ballRow, from - 1, "   ");
  rollAlongRow(core, from, to);

  // Past the hole the side flips and the distance turns positive, naming the same column: side 1
  // with -2 and side -1 with 2 both give holeColumn + 2.
  if (distance < 0) {
    ball.ballSide = -ball.ballSide;
    distance = -distance;
  }
  if (distance == 0) {
    putAt(core, ballRow, 1, std::string(holeColumn - 1, ' '));
    putAt(core, ballRow, holeColumn + 1, std::string(79 - holeColumn, ' '));
    putAt(core, stripRow, holeColumn, charText(ballGlyph));
  }
  ball.ballColumn = target;
  // Drawn after the roll, because a ball crossing or reaching the hole overwrites the pole's cell
  // in ballRow.
  drawFlag(core);
  pauseFor(core, roundQuotient(puttStrength, 4));
  return distance == 0;
}

}  // namespace golf
