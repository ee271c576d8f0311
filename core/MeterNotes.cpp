/*
 * Turns a meter's description into the music strings that play its notes and the tone-clock counts
 * those notes last. Strings and counts are built from the same note length, so a change to one
 * must reach the other. The counts rely on MusicState's default tempo, since none of the strings
 * sets one.
 */
#include "core/MeterNotes.h"

#include "core/ConsoleScreen.h"

namespace golf {

namespace {

// The cue: a low A sharp.
constexpr int cueLength = 24;
// The music strings' own: the meters never set another.
constexpr int tempo = MusicState{}.tempo;

}  // namespace

NoteCounts cueNoteCounts() { return noteCounts(cueLength, tempo); }

NoteCounts meterNoteCounts(const MeterDescription& meter) {
  return noteCounts(meter.noteLength, tempo);
}

int meterStepCounts(const MeterDescription& meter, int note) {
  if (note == 0) return restCounts(meter.noteLength, tempo);
  const NoteCounts counts = meterNoteCounts(meter);
  return counts.sound + counts.gap;
}

std::string cueNoteMusic() { return "o0l" + std::to_string(cueLength) + "a+"; }

std::string meterNoteMusic(const MeterDescription& meter, int note) {
  return "l" + std::to_string(meter.noteLength) + "n" +
         numberText(static_cast<float>(note));
}

std::string meterSweepName(const MeterDescription& meter) {
  const std::string low = std::to_string(meter.lowest);
  return std::string(meter.name) + " meter sweep, l" +
         std::to_string(meter.noteLength) + "n " + low + ".." +
         std::to_string(meter.highest) + ".." + low;
}

// Walks rising and step in the order MeterRun::sweepUntil does, so the list equals one sweep
// without a press, twice notesPerHalfSweep long.
std::vector<int> meterSweep(const MeterDescription& meter) {
  std::vector<int> notes;
  for (bool rising : {true, false}) {
    for (int step = 0; step < meter.notesPerHalfSweep(); ++step) {
      notes.push_back(meter.noteOfStep(rising, step));
    }
  }
  return notes;
}

}  // namespace golf
