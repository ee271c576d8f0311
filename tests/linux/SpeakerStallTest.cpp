// The speaker against an audio server that stalls or takes long blocks, on
// the virtual clock and the fake device: the rule by which a device is
// judged lost is time. A stall shorter than a quarter of a second (and than
// four of the server's periods and twice its delay) is ridden out: what
// the device held is heard when it resumes, what was due meanwhile is not
// written late, the meter is heard again at once, and a key is given the
// note heard when it arrived. A longer one loses the device, which the
// next run of tones opens again. A server with long periods is never taken
// for lost: the device is opened again with a period that suits it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "linux/FakePcm.h"
#include "linux/VirtualSpeakerClock.h"
#include "platform/linux/audio/Speaker.h"

namespace golf::testing {
namespace {

TimePoint ms(double value) {
  return TimePoint{static_cast<std::int64_t>(value * 1e6)};
}
double toMs(TimePoint t) { return static_cast<double>(t.count()) / 1e6; }

// A meter's notes: 25 ms of sound every 30 ms.
constexpr double noteMs = 25;
constexpr double stepMs = 30;

struct Note {
  TimePoint start;
  TimePoint end;
};

std::vector<Note> meterFrom(double fromMs, int count) {
  std::vector<Note> notes;
  for (int i = 0; i < count; ++i) {
    const TimePoint start = ms(fromMs + stepMs * i);
    notes.push_back({start, start + ms(noteMs)});
  }
  return notes;
}

// What a run of the speaker left: the notes, when the speaker says each is
// heard (asked at the end, as a key placed then asks), and the sound heard.
struct MeterPlayed {
  std::vector<Note> notes;
  std::vector<TimePoint> saidHeard;
  std::vector<HeardSpan> heard;
};

MeterPlayed play(FakePcm& device, VirtualSpeakerClock& clock,
                 const std::vector<Note>& notes, TimePoint stopAt) {
  Speaker speaker(device.opener(), clock, std::nullopt);
  EXPECT_TRUE(speaker.audible());
  for (const Note& note : notes) {
    clock.at(note.start,
             [&speaker, note] { speaker.start(440, note.start, note.end); });
  }
  MeterPlayed run{notes, {}, {}};
  clock.at(stopAt, [&] {
    for (const Note& note : notes) {
      run.saidHeard.push_back(speaker.audibleTime(note.start));
    }
    speaker.stopAudio();
  });
  speaker.run();
  run.heard = device.heard();
  return run;
}

// How far the instant the speaker says may be from the sound: a frame from
// a card; through a server that takes blocks, the chunk the speaker writes
// at a time (its delay is measured as a block may just have been taken).
TimePoint tolerance = ms(0.1);

// The span heard from where the speaker says the note is, if any. A note
// said to be heard where a later one is was never heard.
std::optional<HeardSpan> spanOf(const MeterPlayed& run, std::size_t note) {
  for (std::size_t later = note + 1; later < run.notes.size(); ++later) {
    if (std::chrono::abs(run.saidHeard[later] - run.saidHeard[note]) <=
        tolerance) {
      return std::nullopt;
    }
  }
  for (const HeardSpan& span : run.heard) {
    if (std::chrono::abs(span.start - run.saidHeard[note]) <= tolerance) {
      return span;
    }
  }
  return std::nullopt;
}

bool heardWhole(const MeterPlayed& run, std::size_t note) {
  const auto span = spanOf(run, note);
  return span &&
         std::chrono::abs(span->end - span->start - ms(noteMs)) <= ms(3);
}

// A key arriving at an instant is given the latest note the speaker says
// was heard by then. So the instants it says must follow the sound heard:
// in order, each within a run of sound (a note held back or partly skipped
// included; a note never heard, due while the server stalled, is placed
// just before the sound that followed), and every run of sound starting
// where a note is said to.
void expectNotesPlacedWhereHeard(const MeterPlayed& run, TimePoint from,
                                 TimePoint until,
                                 std::optional<Stretch> stall = std::nullopt) {
  const auto inSound = [&](TimePoint at) {
    for (const HeardSpan& span : run.heard) {
      if (at >= span.start - tolerance && at < span.end + tolerance) {
        return true;
      }
    }
    return false;
  };
  std::optional<TimePoint> previous;
  int placed = 0;
  for (std::size_t i = 0; i < run.notes.size(); ++i) {
    const TimePoint said = run.saidHeard[i];
    if (said < from || said >= until) continue;
    ++placed;
    if (previous) {
      EXPECT_GE(said, *previous) << toMs(run.notes[i].start);
    }
    previous = said;
    const bool neverHeard = stall && run.notes[i].start >= stall->from &&
                            run.notes[i].end <= stall->until;
    if (neverHeard) {
      EXPECT_TRUE(inSound(said) || inSound(said + ms(5)))
          << "note at " << toMs(run.notes[i].start) << " said heard at "
          << toMs(said);
    } else {
      EXPECT_TRUE(inSound(said)) << "note at " << toMs(run.notes[i].start)
                                 << " said heard at " << toMs(said);
    }
  }
  EXPECT_GT(placed, 0);
  for (const HeardSpan& span : run.heard) {
    if (span.start < from || span.start >= until) continue;
    // The sound cut by the stall goes on as it ends.
    if (stall && std::chrono::abs(span.start - stall->until) <= tolerance) {
      continue;
    }
    bool said = false;
    for (const TimePoint at : run.saidHeard) {
      if (std::chrono::abs(at - span.start) <= tolerance) said = true;
    }
    EXPECT_TRUE(said) << "sound heard from " << toMs(span.start);
  }
}

struct StallCase {
  const char* name;
  double stallMs;
  std::size_t serverPeriod;  // frames at 48 kHz (0: a card's)
  bool lost;
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

class SpeakerStall : public ::testing::TestWithParam<StallCase> {};

// A meter of 1.5 s from 100 ms, the server stalled from 700 ms; a second
// meter at 4 s, after the server is long back.
TEST_P(SpeakerStall, RiddenOutWhenShortLostWhenLong) {
  const StallCase& c = GetParam();
  VirtualSpeakerClock clock;
  FakePcmSettings settings;
  settings.serverPeriod = c.serverPeriod;
  tolerance = c.serverPeriod > 0 ? ms(3) : ms(0.1);
  FakePcm device(clock, settings);
  const TimePoint stallFrom = ms(700);
  const TimePoint stallUntil = stallFrom + ms(c.stallMs);
  device.stalls({stallFrom, stallUntil});
  std::vector<Note> notes = meterFrom(100, 50);
  const std::vector<Note> second = meterFrom(4000, 10);
  notes.insert(notes.end(), second.begin(), second.end());
  const MeterPlayed run = play(device, clock, notes, ms(5000));

  // Through a server that takes blocks, a stream that starts (after a
  // rest, or once the server is back) may begin with a block it lacks in
  // part: the notes heard whole are those from a block's time on.
  const TimePoint settle{static_cast<std::int64_t>(c.serverPeriod) *
                         1'000'000'000 / settings.rate};
  // The second meter is heard, whatever became of the first.
  for (std::size_t i = 50; i < run.notes.size(); ++i) {
    if (run.notes[i].start < ms(4000) + 2 * settle) continue;
    EXPECT_TRUE(heardWhole(run, i)) << "note at " << toMs(run.notes[i].start);
  }
  if (c.lost) {
    // Heard before the stall (the speaker forgot when, with the device).
    int heardBefore = 0;
    for (const HeardSpan& span : run.heard) {
      if (span.start >= ms(400) && span.end <= stallFrom) ++heardBefore;
    }
    EXPECT_GE(heardBefore, 9);
    // Lost within the stall, after a quarter of a second of it at least,
    // and opened again for the second meter.
    const std::vector<std::size_t>& periods = device.periodsOpened();
    ASSERT_GE(periods.size(), 2u);
    EXPECT_EQ(periods.back(), periods[periods.size() - 2]);
    for (std::size_t i = 0; i < 50; ++i) {
      if (run.notes[i].start >= stallFrom + ms(250) &&
          run.notes[i].start < stallUntil) {
        EXPECT_FALSE(spanOf(run, i).has_value())
            << "note at " << toMs(run.notes[i].start);
      }
    }
    return;
  }
  // Heard before the stall (once the device's period suits its server):
  // all heard whole where the speaker says.
  for (std::size_t i = 0; run.saidHeard[i] + ms(noteMs) < stallFrom; ++i) {
    if (run.notes[i].start < ms(400) + 2 * settle) continue;
    EXPECT_TRUE(heardWhole(run, i)) << "note at " << toMs(run.notes[i].start);
  }
  // Ridden out: never opened again but with a longer period.
  const std::vector<std::size_t>& periods = device.periodsOpened();
  for (std::size_t i = 1; i < periods.size(); ++i) {
    EXPECT_GT(periods[i], periods[i - 1]);
  }
  // What was written by the stall is heard after it: nothing is lost of
  // the note sounding when it began.
  bool heardAfter = false;
  for (const HeardSpan& span : run.heard) {
    if (span.start >= stallUntil && span.start < stallUntil + ms(stepMs)) {
      heardAfter = true;
    }
  }
  EXPECT_TRUE(heardAfter);
  // Nothing that was due during the stall is heard late: a note that
  // started more than a few milliseconds into it (and a block of the
  // server's, which the device is let hold) is not heard.
  const TimePoint allowed = ms(20) + settle;
  for (std::size_t i = 0; i < 50; ++i) {
    const Note& note = run.notes[i];
    if (note.start >= stallFrom + allowed && note.end <= stallUntil) {
      EXPECT_FALSE(spanOf(run, i).has_value())
          << "note at " << toMs(note.start) << " heard late";
      EXPECT_GE(run.saidHeard[i], stallUntil) << toMs(note.start);
    }
  }
  // The meter is heard again right after: every note that starts once the
  // server is back is heard whole, the first within the delay it had.
  std::optional<TimePoint> firstAfter;
  for (std::size_t i = 0; i < 50; ++i) {
    if (run.notes[i].start < stallUntil + settle) continue;
    EXPECT_TRUE(heardWhole(run, i)) << "note at " << toMs(run.notes[i].start);
    if (!firstAfter) firstAfter = run.saidHeard[i] - run.notes[i].start;
  }
  ASSERT_TRUE(firstAfter.has_value());
  const TimePoint before =
      run.saidHeard[19] - run.notes[19].start;  // at 670 ms
  EXPECT_LT(*firstAfter, before + ms(20))
      << toMs(*firstAfter) << " ms late after the stall, " << toMs(before)
      << " ms before it";
  // A key is given the note heard, around the stall. (Through a server
  // that takes blocks, the notes the server itself held when it stopped
  // are placed by the delay it reported before; from a block after the
  // stall on, by what it reports since.)
  const TimePoint placedFrom =
      c.serverPeriod > 0 ? stallUntil + 2 * settle : stallFrom - ms(100);
  expectNotesPlacedWhereHeard(run, placedFrom, stallUntil + ms(300),
                              Stretch{stallFrom, stallUntil});
}

const StallCase stallCases[] = {
    {"Stall30ms", 30, 0, false},
    {"Stall100ms", 100, 0, false},
    {"Stall240ms", 240, 0, false},
    {"Stall300msLost", 300, 0, true},
    {"Stall2sLost", 2000, 0, true},
    {"Stall150msAtQuantum2048", 150, 2048, false},
    {"Stall100msAtQuantum4096", 100, 4096, false},
};

INSTANTIATE_TEST_SUITE_P(Speaker, SpeakerStall, ::testing::ValuesIn(stallCases),
                         [](const ::testing::TestParamInfo<StallCase>& param) {
                           return std::string(param.param.name);
                         });

struct PeriodCase {
  const char* name;
  unsigned rate;
  std::size_t serverPeriod;
};

void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.name; }

class SpeakerServerPeriod : public ::testing::TestWithParam<PeriodCase> {};

// Whatever period the server takes its blocks in, the device is never
// judged lost: it is opened again with a period a quarter of the server's
// or more, and from then on every note is heard whole where the speaker
// says, a key taking the note heard.
TEST_P(SpeakerServerPeriod, NeverLostAndHeardOnceTheDeviceSuitsIt) {
  const PeriodCase& c = GetParam();
  VirtualSpeakerClock clock;
  FakePcmSettings settings;
  settings.rate = c.rate;
  settings.serverPeriod = c.serverPeriod;
  tolerance = c.serverPeriod > 0 ? ms(3) : ms(0.1);
  FakePcm device(clock, settings);
  const MeterPlayed run = play(device, clock, meterFrom(100, 100), ms(4500));

  const std::vector<std::size_t>& periods = device.periodsOpened();
  ASSERT_FALSE(periods.empty());
  for (std::size_t i = 1; i < periods.size(); ++i) {
    EXPECT_GT(periods[i], periods[i - 1]);
  }
  EXPECT_LE(c.serverPeriod, 4 * periods.back());
  // Suited within the first second; heard from then on.
  for (std::size_t i = 0; i < run.notes.size(); ++i) {
    if (run.notes[i].start < ms(1500)) continue;
    EXPECT_TRUE(heardWhole(run, i)) << "note at " << toMs(run.notes[i].start);
  }
  expectNotesPlacedWhereHeard(run, ms(2000), ms(3200));
}

const PeriodCase periodCases[] = {
    {"Quantum32", 48000, 32},
    {"Quantum256", 48000, 256},
    // Just over four of the device's first periods.
    {"Quantum640", 48000, 640},
    {"Quantum1024", 48000, 1024},
    {"Quantum2048", 48000, 2048},
    {"Quantum4096At44k1", 44100, 4096},
    {"Quantum8192", 48000, 8192},
    {"Quantum8192At44k1", 44100, 8192},
};

INSTANTIATE_TEST_SUITE_P(Speaker, SpeakerServerPeriod,
                         ::testing::ValuesIn(periodCases),
                         [](const ::testing::TestParamInfo<PeriodCase>& param) {
                           return std::string(param.param.name);
                         });

// A server that plays a stream only once it holds a buffer of its own (as
// one behind the PulseAudio protocol may): the speaker, which keeps the
// device no fuller than it needs, gives it what it waits for rather than
// take it for lost, and the notes are heard where it says.
TEST(SpeakerStartingServer, IsGivenWhatItWaitsForAndNeverLost) {
  VirtualSpeakerClock clock;
  FakePcmSettings settings;
  // Its buffer but a period, as such a server asks of a device.
  settings.startsWhenHolding = 1024 - 128;
  FakePcm device(clock, settings);
  const MeterPlayed run = play(device, clock, meterFrom(100, 60), ms(3000));
  EXPECT_EQ(device.periodsOpened().size(), 1u) << device.periodsOpened().back();
  for (std::size_t i = 0; i < run.notes.size(); ++i) {
    if (run.notes[i].start < ms(600)) continue;
    EXPECT_TRUE(heardWhole(run, i)) << "note at " << toMs(run.notes[i].start);
  }
  expectNotesPlacedWhereHeard(run, ms(700), ms(2000));
}

}  // namespace
}  // namespace golf::testing
