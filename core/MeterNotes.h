// The meters' notes as the programs play them, from each meter's
// description: the music strings and their lengths on the tone clock, and a
// whole sweep of a ladder, for the meters, the benchmarks and the tests.
#pragma once

#include <string>
#include <vector>

#include "core/ToneOutput.h"
#include "platform/MeterLadder.h"

namespace golf {

// The meters' notes on the tone clock, at the tempo of the music strings
// (the meters never change it): a cue note, a meter's note, one step of a
// meter (a note with its gap, or the rest of note 0); and the music strings
// that play a cue and a meter's note ("l64n25").
NoteCounts cueNoteCounts();
NoteCounts meterNoteCounts(const MeterDescription& meter);
int meterStepCounts(const MeterDescription& meter, int note);
std::string cueNoteMusic();
std::string meterNoteMusic(const MeterDescription& meter, int note);
// One rise and fall of the ladder as a meter plays it, note by note, and
// its name as the benchmarks print it ("swing meter sweep, l64n 25..75..25").
std::vector<int> meterSweep(const MeterDescription& meter);
std::string meterSweepName(const MeterDescription& meter);

}  // namespace golf
