// The putt meter: three cue notes, then a ladder of notes rising from 0 to
// 80 and falling back, over and over, until a key or the joystick button
// stops it; one note is half a foot of putt. And the putt's outcome before
// the ball rolls, shared by the game and the putting practice.
#pragma once

#include <string>

#include "core/Exact.h"

namespace golf {

struct Core;
struct BallOnGreen;

// The rise and fall until a stop on a note above 0 (note 0 is a rest and
// counts as no stop); returns that note, 1..80. No cues, no flush.
float puttMeter(Core& core);

// The whole strike: a pause of 0.4 s, the three cues (each followed by
// 0.4 s), the flush of keys and button typed meanwhile, then puttMeter.
float runPuttMeter(Core& core);

// meterStop / 8, 0.125 to 10.
inline float puttStrengthFor(float meterStop) {
  return roundQuotient(meterStop, 8);
}

// Counts the putt and aims it: the 7th putt on a ball, and any putt once
// the strokes before it (ball.strokes, not yet counting this one) have
// passed 0.75 x handicap + 2, drops whatever its length (pinDistance 0);
// any other putt runs puttStrength x 4 feet (puttLength) toward and
// possibly past the hole.
void aimPutt(BallOnGreen ball, float& puttCount, float& puttLength,
             float puttStrength, float handicap);

// The length as "##": a whole number right-aligned in two characters, a
// half rounded up (0.5 gives " 1", 12.5 gives "13").
std::string puttLengthField(float puttLength);

// Row 7 through the console stream: " putt went ", the length as "##", and
// " foot" below 1.5 feet or " feet", with a line end.
void writePuttReport(Core& core, float puttLength);

}  // namespace golf
