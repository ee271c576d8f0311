// What the swing meter and the putt meter share: the three low cue notes
// before the ladder, and one step of the ladder.
#pragma once

#include <string_view>

namespace golf {

struct Core;

// A pause of 0.4 s, three cue notes each followed by 0.4 s, then the flush
// of the keys and the button pressed meanwhile, so that nothing typed
// during the cues stops the meter.
void playMeterCues(Core& core);

// One step: the note (`lengthPrefix`, e.g. "l64n", and the note number as
// number text), then one raw look at the keyboard (any key counts and is
// used up; no hot keys) and one at the button latch. True when either
// shows a press.
bool meterStep(Core& core, std::string_view lengthPrefix, int note);

}  // namespace golf
