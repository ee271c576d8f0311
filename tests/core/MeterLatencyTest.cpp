// The meters on a late audio output: a key takes the note that was heard
// when it arrived. The audible intervals are taken from the fake's own
// record of when each tone was handed to the speaker, plus the output's
// latency, so they do not depend on what the meter computes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Keys.h"
#include "core/PuttMeter.h"
#include "core/SwingMeter.h"

namespace golf::test {
namespace {

using std::chrono::milliseconds;

constexpr int cueCount = 3;

enum class Meter { Swing, Putt };

// The notes of one rise and one fall, in the order they are played.
std::vector<int> cycleOf(Meter meter) {
  const int low = meter == Meter::Swing ? 25 : 0;
  const int high = meter == Meter::Swing ? 75 : 80;
  std::vector<int> notes;
  for (int n = low; n <= high; ++n) notes.push_back(n);
  for (int n = high; n >= low; --n) notes.push_back(n);
  return notes;
}

float runMeter(Core& core, Meter meter) {
  return meter == Meter::Swing ? runSwingMeter(core) : runPuttMeter(core);
}

// When each step of a meter is handed to the speaker and when it is heard,
// from a run that goes through two whole cycles untouched.
struct Timeline {
  std::vector<int> notes;
  std::vector<TimePoint> played;
  std::vector<TimePoint> heard;
  std::vector<TimePoint> readAt;  // the step's look at the keyboard
};

Timeline timelineOf(Meter meter, TimePoint latency) {
  FakePlatform fake;
  fake.outputLatency = latency;
  Core core(fake);
  const std::vector<int> cycle = cycleOf(meter);
  const int steps = 2 * static_cast<int>(cycle.size());
  // Putt note 0 is a rest, not a sounding note; a button press never
  // lands on it, and the latch stops the meter on the step it is seen.
  const int sounding = meter == Meter::Swing ? steps : steps - 3;
  fake.buttonDuringNote(cueCount + sounding + 1);
  runMeter(core, meter);
  Timeline t;
  const auto& tones = fake.tones();
  for (int i = 0; i < steps; ++i) {
    const RecordedTone& tone = tones.at(static_cast<std::size_t>(cueCount + i));
    t.notes.push_back(cycle[static_cast<std::size_t>(i) % cycle.size()]);
    t.played.push_back(tone.startedAt);
    t.heard.push_back(tone.startedAt + latency);
    t.readAt.push_back(tone.startedAt + countsToTime(tone.counts - 1));
  }
  return t;
}

// The step whose look at the keyboard first sees a key that arrived then.
std::size_t readingStep(const Timeline& t, TimePoint arrivedAt) {
  std::size_t step = 0;
  while (t.readAt[step] < arrivedAt) ++step;
  return step;
}

// Where in the timeline a case puts its key.
enum class Place {
  AtStart,      // the first instant the step is heard
  InMiddle,     // halfway through the step as heard
  JustBefore,   // the last nanosecond before the step is heard
  BeforeHeard,  // after the flush, before the step (the first) is heard
};

struct LatencyCase {
  std::string name;
  Meter meter;
  int latencyMs;
  std::size_t step;  // in the timeline
  Place place;
  int expected;  // the note taken; for the putt meter 0 is no stop
};

void PrintTo(const LatencyCase& c, std::ostream* out) { *out << c.name; }

TimePoint arrivalFor(const Timeline& t, const LatencyCase& c) {
  switch (c.place) {
    case Place::AtStart:
      return t.heard[c.step];
    case Place::InMiddle:
      return t.heard[c.step] + (t.heard[c.step + 1] - t.heard[c.step]) / 2;
    case Place::JustBefore:
      return t.heard[c.step] - TimePoint{1};
    case Place::BeforeHeard:
      return t.played[c.step] + (t.heard[c.step] - t.played[c.step]) / 2;
  }
  return {};
}

std::vector<LatencyCase> latencyCases() {
  std::vector<LatencyCase> cases;
  for (int ms : {0, 20, 50, 120, 250}) {
    const std::string at = "Latency" + std::to_string(ms) + "ms";
    auto add = [&](const std::string& what, Meter meter, std::size_t step,
                   Place place, int expected) {
      cases.push_back({(meter == Meter::Swing ? "Swing" : "Putt") + what + at,
                       meter, ms, step, place, expected});
    };
    // Swing: rise 25..75 is steps 0..50, fall 75..25 steps 51..101.
    add("FirstNoteInItsMiddle", Meter::Swing, 0, Place::InMiddle, 25);
    add("RiseNoteAtItsStart", Meter::Swing, 10, Place::AtStart, 35);
    add("RiseLastNanosecondBelongsToTheNoteBefore", Meter::Swing, 10,
        Place::JustBefore, 34);
    add("RiseNoteInItsMiddle", Meter::Swing, 23, Place::InMiddle, 48);
    add("TopOfTheRise", Meter::Swing, 50, Place::InMiddle, 75);
    add("FirstFallingNote", Meter::Swing, 51, Place::AtStart, 75);
    add("FallNoteInItsMiddle", Meter::Swing, 53, Place::InMiddle, 73);
    add("FallLastNanosecondBelongsToTheNoteBefore", Meter::Swing, 54,
        Place::JustBefore, 73);
    add("LastFallingNote", Meter::Swing, 101, Place::InMiddle, 25);
    add("SecondRise", Meter::Swing, 104, Place::InMiddle, 27);
    // Putt: rise 0..80 is steps 0..80, fall 80..0 steps 81..161.
    add("RestInItsMiddle", Meter::Putt, 0, Place::InMiddle, 0);
    add("FirstNoteAfterTheRest", Meter::Putt, 1, Place::AtStart, 1);
    add("RiseLastNanosecondBelongsToTheRest", Meter::Putt, 1, Place::JustBefore,
        0);
    add("RiseNoteInItsMiddle", Meter::Putt, 17, Place::InMiddle, 17);
    add("RiseNoteAtItsStart", Meter::Putt, 40, Place::AtStart, 40);
    add("TopOfTheRise", Meter::Putt, 80, Place::InMiddle, 80);
    add("FirstFallingNote", Meter::Putt, 81, Place::AtStart, 80);
    add("FallNoteInItsMiddle", Meter::Putt, 100, Place::InMiddle, 61);
    add("FallLastNanosecondBelongsToTheNoteBefore", Meter::Putt, 150,
        Place::JustBefore, 12);
    add("LastFallingNoteIsTheRest", Meter::Putt, 161, Place::InMiddle, 0);
    add("SecondRise", Meter::Putt, 165, Place::InMiddle, 3);
    // Without latency the first note starts at the very instant of the
    // flush, which drops a key arriving then.
    if (ms > 0) {
      add("FirstNoteAtItsStart", Meter::Swing, 0, Place::AtStart, 25);
      add("RestAtItsStart", Meter::Putt, 0, Place::AtStart, 0);
      add("KeyBeforeTheFirstNoteIsHeardIsAVoidSwing", Meter::Swing, 0,
          Place::BeforeHeard, 25);
      add("KeyBeforeTheFirstNoteIsHeardIsTheRest", Meter::Putt, 0,
          Place::BeforeHeard, 0);
    }
  }
  return cases;
}

class HeardNote : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(HeardNote, KeyTakesTheNoteHeardWhenItArrived) {
  const LatencyCase& c = GetParam();
  const TimePoint latency = milliseconds(c.latencyMs);
  const Timeline t = timelineOf(c.meter, latency);
  const TimePoint arrival = arrivalFor(t, c);
  const std::size_t heardStep =
      c.place == Place::JustBefore ? c.step - 1 : c.step;
  ASSERT_EQ(t.notes[heardStep], c.expected) << "the case names another note";

  FakePlatform fake;
  fake.outputLatency = latency;
  Core core(fake);
  fake.keyAt(arrival, "k");
  // A stop on the putt's rest counts as none: the button ends the meter
  // much later.
  fake.buttonDuringNote(cueCount + 400);
  const float stop = runMeter(core, c.meter);

  // The meter ends (or turns, after the rest) at the step where the key is
  // read, whatever note it was given.
  const std::size_t read = readingStep(t, arrival);
  std::vector<int> notesShown;
  for (const auto& e : fake.meterEvents()) {
    if (e.kind != VisibleMeterEvent::Kind::Stopped)
      notesShown.push_back(e.note);
  }
  ASSERT_GT(notesShown.size(), read);
  for (std::size_t i = 0; i <= read; ++i) {
    ASSERT_EQ(notesShown[i], t.notes[i]) << "step " << i;
  }
  if (c.expected != 0 || c.meter == Meter::Swing) {
    EXPECT_EQ(stop, static_cast<float>(c.expected));
    EXPECT_EQ(notesShown.size(), read + 1);
  } else {
    // No stop: the sweep the key was read in ended there, the next begins.
    ASSERT_GT(notesShown.size(), read + 1);
    const bool inRise = read % 162 <= 80;
    EXPECT_EQ(notesShown[read + 1], inRise ? 80 : 0);
    EXPECT_EQ(stop, static_cast<float>(notesShown.back()));
    EXPECT_NE(stop, 0.0f);
  }
  ASSERT_FALSE(fake.meterEvents().empty());
  EXPECT_EQ(fake.meterEvents().back().kind, VisibleMeterEvent::Kind::Stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Latencies, HeardNote, ::testing::ValuesIn(latencyCases()),
    [](const ::testing::TestParamInfo<LatencyCase>& param) {
      return param.param.name;
    });

// --- Arrival times of scripted keys
// --------------------------------------------

TEST_F(CoreTest, KeyAtAVirtualInstantKeepsThatInstantWhenReadLater) {
  fake.keyAt(TimePoint{1'234'567'891}, "a");
  pauseFor(core, 2.0f);
  const auto key = core.keyboard.readPendingEvent();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->text, "a");
  EXPECT_EQ(key->arrivedAt, TimePoint{1'234'567'891});
  EXPECT_EQ(fake.now(), TimePoint{2'000'000'000});
}

TEST_F(CoreTest, KeyDuringANoteArrivesInsideThatNote) {
  fake.keyDuringNote(2, "x");
  core.tones.playMusic("l64n 25");
  core.tones.playMusic("l64n 26");
  core.tones.playMusic("l64n 27");
  const auto key = core.keyboard.readPendingEvent();
  ASSERT_TRUE(key.has_value());
  const TimePoint start = fake.tones()[1].startedAt;
  EXPECT_GT(key->arrivedAt, start);
  EXPECT_LT(key->arrivedAt, start + countsToTime(15));
}

TEST_F(CoreTest, KeyTypedAtAWaitArrivesWhenTheWaitTakesIt) {
  pauseFor(core, 1.5f);
  fake.type("y");
  EXPECT_EQ(core.keyboard.readKey(), "y");
  fake.type("z");
  core.platform.waitForKey(std::nullopt);
  const auto key = core.keyboard.readPendingEvent();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->arrivedAt, TimePoint{1'500'000'000});
}

// --- What the platform is told ---------------------------------------------

TEST_F(CoreTest, EachMeterNoteIsShownWithTheInstantItIsHeard) {
  fake.outputLatency = milliseconds(120);
  fake.buttonDuringNote(cueCount + 5);
  EXPECT_EQ(runSwingMeter(core), 29.0f);
  const auto& events = fake.meterEvents();
  ASSERT_EQ(events.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NE(events[i].kind, VisibleMeterEvent::Kind::Stopped);
    EXPECT_EQ(events[i].ladder, MeterLadder::Swing);
    EXPECT_EQ(events[i].note, 25 + static_cast<int>(i));
    EXPECT_EQ(events[i].audibleAt,
              fake.tones()[cueCount + i].startedAt + milliseconds(120));
    // Told while the note sounds, before it is heard.
    EXPECT_LT(events[i].at, events[i].audibleAt);
  }
  EXPECT_EQ(events[5].kind, VisibleMeterEvent::Kind::Stopped);
}

TEST_F(CoreTest, PuttMeterShowsItsRestAndNotes) {
  fake.buttonDuringNote(cueCount + 2);
  EXPECT_EQ(runPuttMeter(core), 2.0f);
  const auto& events = fake.meterEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].note, 0);
  EXPECT_EQ(events[0].ladder, MeterLadder::Putt);
  EXPECT_EQ(events[2].note, 2);
  EXPECT_EQ(events[3].kind, VisibleMeterEvent::Kind::Stopped);
}

TEST_F(CoreTest, ButtonTakesTheNoteOfTheStepWhereItIsSeen) {
  // The latch tells no time: a late output does not move its note.
  fake.outputLatency = milliseconds(250);
  fake.buttonDuringNote(cueCount + 20);
  EXPECT_EQ(runSwingMeter(core), 44.0f);
}

TEST_F(CoreTest, LatencyThatChangesFromNoteToNoteIsFollowed) {
  // 40 ms, and 100 ms for what is played after 2.5 s.
  fake.outputLatencyAt = [](TimePoint played) -> TimePoint {
    return played < milliseconds(2500) ? milliseconds(40) : milliseconds(100);
  };
  const Timeline base = timelineOf(Meter::Swing, TimePoint{0});
  std::size_t step = 0;
  while (base.played[step] < milliseconds(2500)) ++step;
  step += 3;
  // Halfway through the step as heard with the later latency.
  const TimePoint heard = base.played[step] + milliseconds(100);
  const TimePoint next = base.played[step + 1] + milliseconds(100);
  fake.keyAt(heard + (next - heard) / 2, "k");
  EXPECT_EQ(runSwingMeter(core), static_cast<float>(base.notes[step]));
}

// --- The flush before the meter ----------------------------------------------

TEST_F(CoreTest, KeyWhileTheLastCueIsStillHeardIsDiscarded) {
  // A very late output: the last cue is heard after the pause that follows
  // it has ended.
  const TimePoint latency = milliseconds(700);
  fake.outputLatency = latency;
  const Timeline t = timelineOf(Meter::Swing, latency);
  // The cue is heard until 42 counts after it started, plus the latency;
  // the first note starts right after the flush.
  FakePlatform probe;
  probe.outputLatency = latency;
  Core probeCore(probe);
  probe.buttonDuringNote(cueCount + 1);
  runSwingMeter(probeCore);
  const TimePoint cueHeardUntil =
      probe.tones()[2].startedAt + countsToTime(42) + latency;
  EXPECT_GE(t.played[0], cueHeardUntil);

  fake.keyAt(cueHeardUntil - milliseconds(5), "x");
  fake.keyAt(t.heard[30] + milliseconds(10), " ");
  EXPECT_EQ(runSwingMeter(core), 55.0f);
}

TEST_F(CoreTest, KeyInTheSilenceAfterTheCuesIsAVoidSwing) {
  const TimePoint latency = milliseconds(120);
  fake.outputLatency = latency;
  const Timeline t = timelineOf(Meter::Swing, latency);
  // After the flush, while the first note is on its way to the ears.
  fake.keyAt(t.played[0] + milliseconds(60), " ");
  EXPECT_EQ(runSwingMeter(core), 25.0f);
  EXPECT_FALSE(swingPowerFor(25.0f).has_value());
}

// --- Breaks in the sweep
// -------------------------------------------------------

TEST_F(CoreTest, NoNoteFromBeforeTheLeaveQuestionIsGivenToAKeyAfterIt) {
  const TimePoint latency = milliseconds(250);
  fake.outputLatency = latency;
  int asked = 0;
  core.keyboard.armLeaveKey([&] {
    ++asked;
    pauseFor(core, 1.0f);  // the player reads the question and stays
    core.keyboard.rearmLeaveKey();
  });
  const Timeline t = timelineOf(Meter::Swing, latency);
  // F10 during the 11th note; the question takes a second; a key 30 ms
  // after it, when the notes before the question would still seem to be
  // heard but the first note after it is not heard yet.
  fake.keyAt(t.played[10] + milliseconds(5), keys::F10);
  const TimePoint answered = t.played[10] + milliseconds(1005);
  fake.keyAt(answered + milliseconds(30), " ");
  const float stop = runSwingMeter(core);
  EXPECT_EQ(asked, 1);
  // The first note played after the question.
  const auto& events = fake.meterEvents();
  ASSERT_GE(events.size(), 13u);
  EXPECT_EQ(stop, static_cast<float>(events[11].note));
  EXPECT_GT(events[11].audibleAt, answered + milliseconds(30));
}

// A platform that oversleeps once: the wait for one note's start wakes far
// too late, as on a machine that stalled.
class LateWakingPlatform : public FakePlatform {
 public:
  void waitForKey(std::optional<TimePoint> deadline) override {
    if (deadline && wakeLateAt && *deadline >= *wakeLateAt) {
      wakeLateAt.reset();
      FakePlatform::waitForKey(*deadline + milliseconds(300));
      return;
    }
    FakePlatform::waitForKey(deadline);
  }
  std::optional<TimePoint> wakeLateAt;
};

TEST(MeterBreaks, SweepStartedAfreshAfterALateWakeUpForgetsTheNotesBefore) {
  const TimePoint latency = milliseconds(250);
  const Timeline t = timelineOf(Meter::Putt, latency);
  LateWakingPlatform fake;
  fake.outputLatency = latency;
  Core core(fake);
  // The 20th step's start is 300 ms late; the key arrives 100 ms after it
  // started, before it is heard.
  fake.wakeLateAt = t.played[20] - milliseconds(2);
  const TimePoint late = t.played[20] + milliseconds(300);
  fake.keyAt(late + milliseconds(100), " ");
  fake.buttonDuringNote(cueCount + 400);  // should the key not stop it
  const float stop = runPuttMeter(core);
  EXPECT_EQ(stop, 20.0f);
  // Without the cut it would have taken a note heard before the stall.
  const auto& events = fake.meterEvents();
  ASSERT_GE(events.size(), 21u);
  EXPECT_GT(events[20].audibleAt, late + milliseconds(100));
}

}  // namespace
}  // namespace golf::test
