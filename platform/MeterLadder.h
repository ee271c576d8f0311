// The two meters, each described once: its ladder of notes, the order they
// are played in and the length of each note. The meters play from this,
// the visible meters draw their bars by it, and the benchmarks and the
// tests' schedules time it.
#pragma once

#include <string_view>

namespace golf {

enum class MeterLadder {
  Swing,
  Putt,
};

struct MeterDescription {
  MeterLadder ladder;
  std::string_view name;  // as the visible meter labels it
  // Each note is a note of this length in the music strings: 64 plays
  // sixty-fourth notes ("l64n" and the note's number).
  int noteLength;
  // The ladder rises a note at a time from `lowest` to `highest`, then
  // falls back to `lowest`, and so on: each end is played at the end of
  // one half-sweep and again at the start of the next. Note 0 is a rest.
  int lowest;
  int highest;

  constexpr int notesPerHalfSweep() const { return highest - lowest + 1; }
  // The note of step `step` (0-based) of the rising or the falling half.
  constexpr int noteOfStep(bool rising, int step) const {
    return rising ? lowest + step : highest - step;
  }
};

inline constexpr MeterDescription swingMeterLadder{MeterLadder::Swing, "swing",
                                                   64, 25, 75};
inline constexpr MeterDescription puttMeterLadder{MeterLadder::Putt, "putt", 32,
                                                  0, 80};

// Both, in the order the benchmarks play them.
inline constexpr const MeterDescription* meterLadders[] = {&swingMeterLadder,
                                                           &puttMeterLadder};

constexpr const MeterDescription& meterLadder(MeterLadder ladder) {
  return ladder == MeterLadder::Swing ? swingMeterLadder : puttMeterLadder;
}

}  // namespace golf
