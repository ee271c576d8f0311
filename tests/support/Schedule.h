// What a program on the fake platform made heard, in the order of its
// virtual times: every sounding note and every sample, so that a test can
// hold the game's schedule (the pauses, the cues, the flight, the
// applause) to a table of intervals.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/MeterNotes.h"
#include "platform/fake/FakePlatform.h"

namespace golf::testing {

struct Heard {
  std::string what;  // "tone" or the sample's name
  TimePoint at{0};
  int frequencyHz = 0;
  int counts = 0;
};

inline std::vector<Heard> heardOn(const FakePlatform& fake) {
  constexpr std::string_view ending = ".wav > nul";
  std::vector<Heard> heard;
  for (const RecordedCommand& command : fake.commands()) {
    std::string_view line = command.line;
    if (line.size() < ending.size() ||
        line.substr(line.size() - ending.size()) != ending) {
      continue;
    }
    line.remove_suffix(ending.size());
    const auto blank = line.rfind(' ');
    heard.push_back(
        {std::string(blank == std::string_view::npos ? line
                                                     : line.substr(blank + 1)),
         command.at});
  }
  // Tones after samples of the same instant: a sample is waited for before
  // the program goes on.
  for (const RecordedTone& tone : fake.tones()) {
    if (tone.frequencyHz <= 0) continue;
    Heard h{"tone", tone.startedAt, tone.frequencyHz, tone.counts};
    auto place = heard.begin();
    while (place != heard.end() && place->at <= tone.startedAt) ++place;
    heard.insert(place, h);
  }
  return heard;
}

// The n-th (0-based) event of a kind, or of any kind for "".
inline const Heard* nth(const std::vector<Heard>& heard,
                        const std::string& what, int n) {
  for (const Heard& h : heard) {
    if ((what.empty() || h.what == what) && n-- == 0) return &h;
  }
  return nullptr;
}

inline double secondsBetween(const Heard& from, const Heard& to) {
  return std::chrono::duration<double>(to.at - from.at).count();
}

// The meters' steps in seconds of the tone clock, as a schedule sees them,
// from the meters' own description: a music string hands back on the last
// count of its last note.
inline constexpr double toneCount =
    static_cast<double>(toneClockNumerator) / toneClockDenominator;
inline double untilLastCount(NoteCounts note) {
  return (note.sound - 1) * toneCount;
}
inline double stepOf(const MeterDescription& ladder, int note) {
  return meterStepCounts(ladder, note) * toneCount;
}
struct SwingMeterTimes {
  double cue = untilLastCount(cueNoteCounts());
  double step = stepOf(swingMeterLadder, swingMeterLadder.lowest);
  double stop = untilLastCount(meterNoteCounts(swingMeterLadder));
};
struct PuttMeterTimes {
  double cue = untilLastCount(cueNoteCounts());
  double rest = stepOf(puttMeterLadder, 0);
  double step = stepOf(puttMeterLadder, 1);
  double stop = untilLastCount(meterNoteCounts(puttMeterLadder));
};

// One interval of a schedule: from the n-th `from` to the m-th `to`.
struct Interval {
  const char* name;
  std::string from;
  int fromIndex;
  std::string to;
  int toIndex;
  double seconds;
};

inline void PrintTo(const Interval& row, std::ostream* out) {
  *out << row.name;
}

// Every interval to the microsecond: the fake's clock only moves when the
// program pauses or waits for a sound.
inline void expectSchedule(const std::vector<Heard>& heard,
                           const std::vector<Interval>& table) {
  for (const Interval& row : table) {
    const Heard* from = nth(heard, row.from, row.fromIndex);
    const Heard* to = nth(heard, row.to, row.toIndex);
    if (from == nullptr || to == nullptr) {
      ADD_FAILURE() << row.name << ": no such event";
      continue;
    }
    EXPECT_NEAR(secondsBetween(*from, *to), row.seconds, 1e-6) << row.name;
  }
}

}  // namespace golf::testing
