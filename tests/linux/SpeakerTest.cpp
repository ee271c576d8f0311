// The speaker's audio loop on a virtual clock, playing into a fake device:
// what the listener hears of each tone (how long it sounds, whether it is
// broken, nothing at all while the device is lost), that the instant the
// speaker says a tone is heard is the instant the device plays it, whatever
// the machine or the device does, and that a device that fails is found
// out, closed and opened again without the loop ever spinning.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "linux/FakePcm.h"
#include "linux/VirtualSpeakerClock.h"
#include "platform/linux/audio/PcmOutput.h"
#include "platform/linux/audio/Speaker.h"

namespace golf::testing {
namespace {

using std::chrono::milliseconds;

TimePoint ms(double value) {
  return TimePoint{static_cast<std::int64_t>(value * 1e6)};
}
double toMs(TimePoint t) { return static_cast<double>(t.count()) / 1e6; }

constexpr TimePoint oneFrame{20834};     // at 48 kHz, rounded up
constexpr TimePoint onePeriod{2666667};  // 128 frames
const TimePoint forever = ms(1e9);

struct ToneAt {
  double startMs;
  double lengthMs;
  // What is heard of it: how long it sounds in all and in how many pieces
  // (0: nothing).
  double heardMs;
  int pieces;
};

struct SpeakerCase {
  const char* name;
  std::optional<milliseconds> buffer;  // as KAVRIN_AUDIO_BUFFER_MS asks
  double serverDelayMs;
  std::vector<ToneAt> tones;
  // The first wake-up at or after `fromMs` comes `lateMs` late.
  std::vector<std::pair<double, double>> lateWakeUps;
  std::optional<std::pair<double, double>> releasedMs;  // release, resume
  // What goes wrong with the device.
  std::function<void(FakePcm&)> faults;
  int opened;        // devices opened in all
  int openAttempts;  // tries to open one
  bool openAtEnd;    // the last one still open when the loop stops
};

void PrintTo(const SpeakerCase& c, std::ostream* out) { *out << c.name; }

FakePcmSettings settingsFor(const SpeakerCase& c) {
  FakePcmSettings settings;
  settings.serverDelay = ms(c.serverDelayMs);
  if (c.buffer) {
    settings.bufferFrames = static_cast<std::size_t>(c.buffer->count()) * 48;
  }
  return settings;
}

// The sound heard while a tone could be heard: from just before the
// speaker says it starts to be heard to just after it says it ends (less
// than the shortest rest between two notes).
std::vector<HeardSpan> heardOf(const std::vector<HeardSpan>& heard,
                               TimePoint from, TimePoint to, TimePoint margin) {
  std::vector<HeardSpan> spans;
  for (const HeardSpan& span : heard) {
    if (span.end > from - margin && span.start < to + margin) {
      spans.push_back(span);
    }
  }
  return spans;
}

// A meter's notes: `count` notes of 27 ms every 30 ms from `fromMs`, the
// device lost at `lostMs`, in a rest: those played by then are heard whole,
// the others not at all.
std::vector<ToneAt> meterLostAt(double fromMs, int count, double lostMs) {
  std::vector<ToneAt> notes;
  for (int i = 0; i < count; ++i) {
    const double start = fromMs + 30 * i;
    if (start + 27 + toMs(onePeriod) <= lostMs) {
      notes.push_back({start, 27, 27, 1});
    } else {
      notes.push_back({start, 27, 0, 0});
    }
  }
  return notes;
}

std::vector<ToneAt> joined(std::vector<ToneAt> a,
                           const std::vector<ToneAt>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SpeakerCases : public ::testing::TestWithParam<SpeakerCase> {};

TEST_P(SpeakerCases, EachToneIsHeardWhenTheSpeakerSaysItIs) {
  const SpeakerCase& c = GetParam();
  VirtualSpeakerClock clock;
  FakePcm device(clock, settingsFor(c));
  if (c.faults) c.faults(device);
  Speaker speaker(device.opener(), clock, c.buffer);
  ASSERT_TRUE(speaker.audible());

  std::vector<TimePoint> heardFrom(c.tones.size()), heardTo(c.tones.size());
  double lastMs = 0;
  for (std::size_t i = 0; i < c.tones.size(); ++i) {
    const TimePoint start = ms(c.tones[i].startMs);
    const TimePoint end = start + ms(c.tones[i].lengthMs);
    clock.at(start, [&speaker, start, end] { speaker.start(440, start, end); });
    // Once the period holding an instant has been written (a period after
    // it), the speaker can tell when it is heard.
    const TimePoint written = onePeriod + TimePoint{1000};
    clock.at(start + written, [&speaker, &heardFrom, i, start] {
      heardFrom[i] = speaker.audibleTime(start);
    });
    clock.at(end + written, [&speaker, &heardTo, i, end] {
      heardTo[i] = speaker.audibleTime(end);
    });
    lastMs = std::max(lastMs, c.tones[i].startMs + c.tones[i].lengthMs);
  }
  for (const auto& [fromMs, lateMs] : c.lateWakeUps) {
    clock.lateWakeUp(ms(fromMs), ms(lateMs));
  }
  if (c.releasedMs) {
    clock.at(ms(c.releasedMs->first), [&] { speaker.requestRelease(); });
    clock.at(ms(c.releasedMs->second), [&] { speaker.resume(); });
  }
  clock.at(ms(lastMs + 1000), [&] { speaker.stopAudio(); });
  speaker.run();

  const std::vector<HeardSpan> heard = device.heard();
  for (std::size_t i = 0; i < c.tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i + 1) + " at " +
                 std::to_string(c.tones[i].startMs) + " ms");
    const ToneAt& tone = c.tones[i];
    // A tone cut short (the device lost) has no heard end: it would have
    // ended its length after it was first heard. One not heard at all has
    // no heard instants: nothing may be heard where it would have been,
    // through the server's delay, a period after it was played.
    TimePoint from = heardFrom[i];
    TimePoint until = heardTo[i];
    if (tone.pieces == 0) {
      from = ms(tone.startMs + c.serverDelayMs) + onePeriod;
      until = ms(tone.startMs + tone.lengthMs + c.serverDelayMs);
    } else if (tone.heardMs < tone.lengthMs) {
      until = from + ms(tone.lengthMs);
    }
    const std::vector<HeardSpan> spans =
        heardOf(heard, from, until, tone.pieces == 0 ? TimePoint{0} : ms(1));
    ASSERT_EQ(static_cast<int>(spans.size()), tone.pieces);
    if (spans.empty()) continue;
    TimePoint sounding{0};
    for (const HeardSpan& span : spans) sounding += span.end - span.start;
    // Within a period of what was expected.
    EXPECT_NEAR(toMs(sounding), tone.heardMs, toMs(onePeriod));
    if (tone.heardMs == tone.lengthMs) {
      // Heard whole: from and to the very frame the speaker says.
      EXPECT_LE(std::chrono::abs(spans.front().start - heardFrom[i]), oneFrame)
          << toMs(spans.front().start) << " ms, said " << toMs(heardFrom[i]);
      EXPECT_LE(std::chrono::abs(spans.back().end - heardTo[i]), oneFrame)
          << toMs(spans.back().end) << " ms, said " << toMs(heardTo[i]);
    }
  }
  EXPECT_EQ(device.opened(), c.opened);
  EXPECT_EQ(device.openAttempts(), c.openAttempts);
  EXPECT_EQ(device.closed(), c.openAtEnd ? c.opened - 1 : c.opened);
  // A stream is stopped only once what was written to it has been heard.
  for (const FakePcm::Stop& stop : device.stops()) {
    EXPECT_LE(stop.lastHeard, stop.at + oneFrame)
        << "stopped at " << toMs(stop.at) << " ms";
  }
}

const SpeakerCase speakerCases[] = {
    {"OnTime",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {200, 60, 60, 1}},
     {},
     {},
     {},
     1,
     1,
     true},
    {"ThroughAServer",
     std::nullopt,
     40,
     {{100, 27, 27, 1}, {200, 60, 60, 1}},
     {},
     {},
     {},
     1,
     1,
     true},
    // Within the drift allowed the clock is kept: the device runs dry for
    // that long and the rest of the note follows it.
    {"LateWakeUp",
     std::nullopt,
     0,
     {{100, 60, 60, 2}},
     {{120, 2}},
     {},
     {},
     1,
     1,
     true},
    // Beyond it the clock is set anew: what was missed is never played.
    {"StallOfTenMs",
     std::nullopt,
     0,
     {{100, 60, 50, 2}},
     {{120, 10}},
     {},
     {},
     1,
     1,
     true},
    // A long buffer kept full covers a late wake-up: the periods missed are
    // written back to back and nothing is heard of it.
    {"LongBufferLateWakeUp",
     milliseconds(200),
     0,
     {{100, 60, 60, 1}},
     {{120, 20}},
     {},
     {},
     1,
     1,
     true},
    {"LongBufferThroughAServer",
     milliseconds(200),
     40,
     {{100, 27, 27, 1}, {400, 60, 60, 1}},
     {},
     {},
     {},
     1,
     1,
     true},
    {"ReleasedBetweenTones",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {400, 60, 60, 1}},
     {},
     std::make_pair(200.0, 300.0),
     {},
     2,
     2,
     true},
    // A release cuts the tone sounding: the rest is not heard.
    {"ReleasedDuringATone",
     std::nullopt,
     0,
     {{100, 60, 20, 1}, {400, 60, 60, 1}},
     {},
     std::make_pair(120.0, 300.0),
     {},
     2,
     2,
     true},
    // The device runs dry once (what it held is lost): prepared again, it
    // plays on.
    {"OneUnderrun",
     std::nullopt,
     0,
     {{100, 60, 57.5, 2}},
     {},
     {},
     [](FakePcm& d) { d.runsDryAt(ms(120)); },
     1,
     1,
     true},
    {"SuspendedAndResumed",
     std::nullopt,
     0,
     {{100, 60, 53.3, 2}},
     {},
     {},
     [](FakePcm& d) { d.suspendedAt(ms(120), 3, true); },
     1,
     1,
     true},
    {"SuspendedAndNotResumable",
     std::nullopt,
     0,
     {{100, 60, 57.5, 2}},
     {},
     {},
     [](FakePcm& d) { d.suspendedAt(ms(120), 0, false); },
     1,
     1,
     true},
    // A failing device is lost: the tones go on silently and the next run
    // of tones opens a new one, which is heard. The failure was found on
    // the first write after a rest, so it was tried again at once too.
    {"FailedWrites",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {200, 27, 0, 0}, {500, 60, 60, 1}},
     {},
     {},
     [](FakePcm& d) {
       d.writesFail({ms(150), ms(350)});
     },
     3,
     3,
     true},
    // The server gone for good: every write runs dry, every prepare
    // succeeds. The device is given up at once, and tried again at the
    // start of the next run of tones and once a second, never more.
    {"ServerGoneForGood",
     std::nullopt,
     40,
     {{100, 60, 50, 1}, {400, 27, 0, 0}},
     {},
     {},
     [](FakePcm& d) {
       d.serverGone({ms(150), forever});
     },
     1,
     3,
     false},
    // A run of tones starts after a rest of 100 ms or more: the tone after
    // 99.5 ms is of the same run and tries nothing, the one after 100 ms
    // tries the device again (and, from then, once a second).
    {"GoneAndARunOfTonesEachSideOfItsRest",
     std::nullopt,
     40,
     {{100, 60, 50, 1}, {259.5, 27, 0, 0}, {386.5, 27, 0, 0}},
     {},
     {},
     [](FakePcm& d) {
       d.serverGone({ms(150), forever});
     },
     1,
     3,
     false},
    // Lost in a meter: the rest of it silent, on the same deadlines; the
    // server back (with another delay), the next run of tones is heard,
    // its delay measured afresh.
    {"LostInAMeter",
     std::nullopt,
     40,
     joined(meterLostAt(100, 20, 250), {{3000, 27, 27, 1}, {3030, 27, 27, 1}}),
     {},
     {},
     [](FakePcm& d) {
       d.serverGone({ms(250), ms(2250)});
       d.serverDelayFrom(ms(2250), ms(20));
     },
     2,
     3,
     true},
    // Lost while a sample plays (the device released to the player): the
    // speaker cannot open it again when it is given back, tries once a
    // second, and plays the tones once it is back.
    {"LostInASample",
     std::nullopt,
     0,
     {{50, 27, 27, 1}, {3000, 60, 60, 1}},
     {},
     std::make_pair(100.0, 600.0),
     [](FakePcm& d) {
       d.serverGone({ms(200), ms(2200)});
     },
     2,
     4,
     true},
    // Gone at a key wait and back after two seconds: the first write of the
    // next run finds the stopped device lost and opens it again at once.
    {"BackAfterTwoSeconds",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {3000, 60, 60, 1}},
     {},
     {},
     [](FakePcm& d) {
       d.serverGone({ms(500), ms(2500)});
     },
     2,
     2,
     true},
    // A device that says it has room and takes nothing is lost once it has
    // been asked for a quarter of a second (the time counts only while it
    // is asked to play: 40 ms in the first tone, the rest in the second);
    // the next one is tried a second later, and is not lost while nothing
    // is asked of it.
    {"TakesNothing",
     std::nullopt,
     0,
     {{100, 60, 20, 1}, {400, 600, 0, 0}},
     {},
     {},
     [](FakePcm& d) {
       d.takesNothing({ms(120), forever});
     },
     2,
     2,
     true},
};

INSTANTIATE_TEST_SUITE_P(
    Speaker, SpeakerCases, ::testing::ValuesIn(speakerCases),
    [](const ::testing::TestParamInfo<SpeakerCase>& param) {
      return std::string(param.param.name);
    });

// A key wait costs nothing: once the last tone has been heard the stream is
// stopped, and the next tone starts it again, heard whole where the speaker
// says.
TEST(SpeakerIdle, TheStreamStopsOnceTheLastToneIsHeardAndStartsAtTheNext) {
  VirtualSpeakerClock clock;
  FakePcmSettings settings;
  settings.serverDelay = ms(40);
  FakePcm device(clock, settings);
  Speaker speaker(device.opener(), clock, std::nullopt);
  TimePoint secondHeard{0};
  clock.at(ms(100), [&] { speaker.start(440, ms(100), ms(127)); });
  clock.at(ms(5000), [&] { speaker.start(440, ms(5000), ms(5027)); });
  clock.at(ms(5100), [&] { secondHeard = speaker.audibleTime(ms(5000)); });
  clock.at(ms(6000), [&] { speaker.stopAudio(); });
  speaker.run();

  const std::vector<HeardSpan> heard = device.heard();
  ASSERT_EQ(heard.size(), 2u);
  const std::vector<FakePcm::Stop>& stops = device.stops();
  // Once at the start (nothing to play yet) and after each tone.
  ASSERT_EQ(stops.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE("stop " + std::to_string(i));
    EXPECT_GE(stops[i].at + oneFrame, heard[i - 1].end);
    EXPECT_LE(stops[i].at, heard[i - 1].end + onePeriod);
  }
  EXPECT_LE(std::chrono::abs(heard[1].start - secondHeard), oneFrame);
  EXPECT_NEAR(toMs(heard[1].end - heard[1].start), 27, toMs(oneFrame));
}

// A sound player is started once release() has returned: by then the
// speaker has closed the device it opened at its start, so that a device
// one program at a time can have is free for the player. On the real clock,
// the loop on a thread of its own as in the game.
TEST(SpeakerRelease, ReturnsOnceTheDeviceOpenedAtTheStartIsClosed) {
  // Takes every frame at once; only its closing matters here.
  class AcceptingOutput : public PcmOutput {
   public:
    explicit AcceptingOutput(std::atomic<bool>& closed) : closed_(closed) {}
    ~AcceptingOutput() override { closed_ = true; }
    unsigned sampleRate() const override { return 48000; }
    unsigned channels() const override { return 1; }
    std::size_t periodFrames() const override { return 128; }
    std::size_t bufferFrames() const override { return 256; }
    long writeSome(const std::int16_t*, std::size_t count) override {
      return static_cast<long>(count);
    }
    long roomFrames() override { return 256; }
    int waitForRoom(milliseconds) override { return 1; }
    int prepare() override { return 0; }
    int resume() override { return 0; }
    int stop() override { return 0; }
    int drain() override { return 0; }
    int drainProgress() override { return 0; }
    bool running() override { return true; }
    std::optional<long> delayFrames() override { return 0; }

   private:
    std::atomic<bool>& closed_;
  };
  std::atomic<bool> closed = false;
  Speaker speaker(
      [&](std::size_t) { return std::make_unique<AcceptingOutput>(closed); },
      monotonicSpeakerClock(), std::nullopt);
  std::thread loop([&] { speaker.run(); });
  speaker.start(440, monotonicSpeakerClock().now(),
                monotonicSpeakerClock().now() + ms(20));
  speaker.release();
  EXPECT_TRUE(closed);
  speaker.resume();
  speaker.stopAudio();
  loop.join();
}

}  // namespace
}  // namespace golf::testing
