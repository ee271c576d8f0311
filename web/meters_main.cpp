// The meters as the programs play them, for the benchmark's page and the
// browser tests: each meter's ladder, the counts of its notes and the sweep
// the benchmark plays, as JSON text made from the one description of the
// meters (platform/MeterLadder.h), so that no page keeps a copy.
#include <emscripten.h>

#include <string>
#include <vector>

#include "core/MeterNotes.h"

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
