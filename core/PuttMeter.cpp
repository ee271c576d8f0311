#include "core/PuttMeter.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/Core.h"
#include "core/Exact.h"
#include "core/MeterSteps.h"
#include "core/PuttingStrip.h"

namespace golf {

float puttMeter(Core& core) {
  MeterRun meter(core, puttMeterLadder);
  // A stop on the rest (note 0, also for a key that arrived before the
  // first note was heard) reads 0 and is no stop: the meter goes on with
  // the next half-sweep.
  return static_cast<float>(
      meter.sweepUntil([](int stop) { return stop != 0; }));
}

float runPuttMeter(Core& core) {
  playMeterCues(core);
  return puttMeter(core);
}

void aimPutt(BallOnGreen ball, float& puttCount, float& puttLength,
             float puttStrength, float handicap) {
  puttCount += 1;
  if (puttCount > 6 || Exact(ball.strokes) - 1 > Exact(0.75f) * handicap + 2) {
    ball.pinDistance = 0;
    return;
  }
  puttLength = roundToFloat(Exact(puttStrength) * 4);
  ball.pinDistance = roundToFloat(Exact(ball.pinDistance) - puttLength);
}

std::string puttLengthField(float puttLength) {
  const long whole = std::lround(floorToFloat(Exact(puttLength) + 0.5f));
  char field[24];
  std::snprintf(field, sizeof field, "%2ld", whole);
  return field;
}

void writePuttReport(Core& core, float puttLength) {
  core.screen.moveCursor(7, 1);
  core.screen.streamText(" putt went ");
  core.screen.streamText(puttLengthField(puttLength));
  core.screen.streamLine(puttLength < 1.5f ? " foot" : " feet");
}

}  // namespace golf
