// The meters as the programs play them, for the benchmark's page and the
// browser tests: each meter's ladder, the counts of its notes and the sweep
// the benchmark plays, as JSON text made from the one description of the
// meters (platform/MeterLadder.h), and the tone clock's count and pitches,
// so that no page or test keeps a copy.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/MeterNotes.h"
#include "core/ToneOutput.h"

namespace {

std::string list(const std::vector<int>& numbers) {
  std::string text = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ",";
    text += std::to_string(numbers[i]);
  }
  return text + "]";
}

std::string describe(const golf::MeterDescription& ladder) {
  const golf::NoteCounts note = golf::meterNoteCounts(ladder);
  const std::vector<int> sweep = golf::meterSweep(ladder);
  std::vector<int> steps;
  for (int n : sweep) steps.push_back(golf::meterStepCounts(ladder, n));
  // The names and numbers need no escapes.
  return "{\"name\":\"" + std::string(ladder.name) +
         "\",\"noteLength\":" + std::to_string(ladder.noteLength) +
         ",\"lowest\":" + std::to_string(ladder.lowest) +
         ",\"highest\":" + std::to_string(ladder.highest) +
         ",\"sound\":" + std::to_string(note.sound) +
         ",\"gap\":" + std::to_string(note.gap) + ",\"sweepName\":\"" +
         golf::meterSweepName(ladder) + "\",\"sweep\":" + list(sweep) +
         ",\"steps\":" + list(steps) + "}";
}

}  // namespace

extern "C" {

// The tone clock as the programs keep it: {"countMs" (one count in ms),
// "pitches" (the frequency of note n of a music string's N command at
// index n - 1, n = 1..84)}, so that a recording is judged by the game's
// own arithmetic.
EMSCRIPTEN_KEEPALIVE const char* golf_tone_clock_json() {
  static const std::string json = [] {
    std::vector<int> pitches;
    for (int note = 1; note <= 84; ++note) {
      pitches.push_back(golf::pitchHz((note - 1) / 12, (note - 1) % 12));
    }
    // The count's ms as a JSON number that reads back to the same double.
    char count[32];
    std::snprintf(count, sizeof count, "%.17g", golf::countMilliseconds);
    return std::string("{\"countMs\":") + count +
           ",\"pitches\":" + list(pitches) + "}";
  }();
  return json.c_str();
}

// The meters in the order of golf::meterLadders (the benchmark's sweeps):
// [{"name", "noteLength", "lowest", "highest", "sound" and "gap" (a note's
// counts), "sweepName", "sweep" (its notes), "steps" (their counts)}, ...].
EMSCRIPTEN_KEEPALIVE const char* golf_meters_json() {
  static const std::string json = [] {
    std::string text = "[";
    for (const golf::MeterDescription* ladder : golf::meterLadders) {
      if (text.size() > 1) text += ",";
      text += describe(*ladder);
    }
    return text + "]";
  }();
  return json.c_str();
}
}
