// The swing meter: three low cue notes, then its ladder of notes
// (swingMeterLadder: rising from 25 to 75 and falling back), over and over,
// until a key or the joystick button stops it. The note reached sets the
// swing's power.
#pragma once

#include <optional>

#include "platform/MeterLadder.h"

namespace golf {

struct Core;

inline constexpr float lowestMeterNote = swingMeterLadder.lowest;
inline constexpr float highestMeterNote = swingMeterLadder.highest;

// Plays the cues and the meter; returns the note (25..75) at which it was
// stopped. Keys typed during the cues are dropped before the ladder starts.
float runSwingMeter(Core& core);

// The power rule: (note - 25) x 2 out of 100, as a fraction; nothing for a
// stop on the lowest note (a void swing).
std::optional<float> swingPowerFor(float meterStop);

// 73, 74 or 75: applauded when the ball finds the fairway or the green.
inline bool isGreatSwing(float meterStop) { return meterStop > 72; }

}  // namespace golf
