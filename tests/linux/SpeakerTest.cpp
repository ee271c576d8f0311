// The speaker's audio loop on a virtual clock, playing into a fake device:
// what the listener hears of each tone (how long it sounds, whether it is
// broken), and that the instant the speaker says a tone is heard is the
// instant the device plays it, whatever the machine or the device does.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "linux/FakePcm.h"
#include "linux/VirtualSpeakerClock.h"
#include "platform/linux/Speaker.h"

namespace golf::testing {
namespace {

using std::chrono::milliseconds;

TimePoint ms(double value) {
  return TimePoint{static_cast<std::int64_t>(value * 1e6)};
}
double toMs(TimePoint t) { return static_cast<double>(t.count()) / 1e6; }

constexpr TimePoint oneFrame{20834};  // at 48 kHz, rounded up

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
  std::optional<std::pair<double, double>> writesFailMs;
  int opened;  // devices opened in all
};

void PrintTo(const SpeakerCase& c, std::ostream* out) { *out << c.name; }

FakePcmSettings settingsFor(const SpeakerCase& c) {
  FakePcmSettings settings;
  settings.serverDelay = ms(c.serverDelayMs);
  if (c.buffer) {
    // As the ALSA output sets up a long buffer: that long, kept full but
    // for two periods.
    settings.bufferFrames = static_cast<std::size_t>(c.buffer->count()) * 48;
    settings.keptFull = settings.bufferFrames - 2 * settings.periodFrames;
  }
  return settings;
}

// The sound heard while a tone could be heard: from just before the
// speaker says it starts to be heard to just after it says it ends.
std::vector<HeardSpan> heardOf(const std::vector<HeardSpan>& heard,
                               TimePoint from, TimePoint to) {
  std::vector<HeardSpan> spans;
  for (const HeardSpan& span : heard) {
    if (span.end > from - ms(5) && span.start < to + ms(5)) {
      spans.push_back(span);
    }
  }
  return spans;
}

class SpeakerCases : public ::testing::TestWithParam<SpeakerCase> {};

TEST_P(SpeakerCases, EachToneIsHeardWhenTheSpeakerSaysItIs) {
  const SpeakerCase& c = GetParam();
  VirtualSpeakerClock clock;
  FakePcm device(clock, settingsFor(c));
  Speaker speaker(device.opener(), clock, c.buffer);
  ASSERT_TRUE(speaker.audible());

  std::vector<TimePoint> heardFrom(c.tones.size()), heardTo(c.tones.size());
  double lastMs = 0;
  for (std::size_t i = 0; i < c.tones.size(); ++i) {
    const TimePoint start = ms(c.tones[i].startMs);
    const TimePoint end = start + ms(c.tones[i].lengthMs);
    clock.at(start, [&speaker, start, end] { speaker.start(440, start, end); });
    // Once it has been written, the speaker can tell when it is heard.
    clock.at(end + ms(1) + (c.buffer ? *c.buffer : milliseconds(0)) +
                 ms(c.serverDelayMs),
             [&speaker, &heardFrom, &heardTo, i, start, end] {
               heardFrom[i] = speaker.audibleTime(start);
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
  if (c.writesFailMs) {
    device.writesFail(ms(c.writesFailMs->first), ms(c.writesFailMs->second));
  }
  clock.at(ms(lastMs + 1000), [&] { speaker.stopAudio(); });
  speaker.run();

  const std::vector<HeardSpan> heard = device.heard();
  for (std::size_t i = 0; i < c.tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i + 1));
    const ToneAt& tone = c.tones[i];
    const std::vector<HeardSpan> spans =
        heardOf(heard, heardFrom[i], heardTo[i]);
    ASSERT_EQ(static_cast<int>(spans.size()), tone.pieces);
    if (spans.empty()) continue;
    TimePoint sounding{0};
    for (const HeardSpan& span : spans) sounding += span.end - span.start;
    // Within a period of what was expected.
    EXPECT_NEAR(toMs(sounding), tone.heardMs, 2.7);
    if (tone.heardMs == tone.lengthMs) {
      // Heard whole: from and to the very frame the speaker says.
      EXPECT_LE(std::chrono::abs(spans.front().start - heardFrom[i]), oneFrame)
          << toMs(spans.front().start) << " ms, said " << toMs(heardFrom[i]);
      EXPECT_LE(std::chrono::abs(spans.back().end - heardTo[i]), oneFrame)
          << toMs(spans.back().end) << " ms, said " << toMs(heardTo[i]);
    }
  }
  EXPECT_EQ(device.opened(), c.opened);
  EXPECT_EQ(device.closed(), c.opened - 1);
}

const SpeakerCase speakerCases[] = {
    {"OnTime",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {200, 60, 60, 1}},
     {},
     {},
     {},
     1},
    {"ThroughAServer",
     std::nullopt,
     40,
     {{100, 27, 27, 1}, {200, 60, 60, 1}},
     {},
     {},
     {},
     1},
    // Within the drift allowed the clock is kept: the device runs dry for
    // that long and the rest of the note follows it.
    {"LateWakeUp", std::nullopt, 0, {{100, 60, 60, 2}}, {{120, 2}}, {}, {}, 1},
    // Beyond it the clock is set anew: what was missed is never played.
    {"StallOfTenMs",
     std::nullopt,
     0,
     {{100, 60, 50, 2}},
     {{120, 10}},
     {},
     {},
     1},
    // A long buffer kept full covers a late wake-up: the periods missed are
    // written back to back and nothing is heard of it.
    {"LongBufferLateWakeUp",
     milliseconds(200),
     0,
     {{100, 60, 60, 1}},
     {{120, 20}},
     {},
     {},
     1},
    {"LongBufferThroughAServer",
     milliseconds(200),
     40,
     {{100, 27, 27, 1}, {400, 60, 60, 1}},
     {},
     {},
     {},
     1},
    {"ReleasedBetweenTones",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {400, 60, 60, 1}},
     {},
     std::make_pair(200.0, 300.0),
     {},
     2},
    // A release cuts the tone sounding: the rest is not heard.
    {"ReleasedDuringATone",
     std::nullopt,
     0,
     {{100, 60, 20, 1}, {400, 60, 60, 1}},
     {},
     std::make_pair(120.0, 300.0),
     {},
     2},
    // A device that fails is closed; the speaker is silent until the next
    // release and resume opens it again.
    {"FailedWrite",
     std::nullopt,
     0,
     {{100, 27, 27, 1}, {200, 27, 0, 0}, {500, 60, 60, 1}},
     {},
     std::make_pair(300.0, 400.0),
     std::make_pair(150.0, 350.0),
     2},
};

INSTANTIATE_TEST_SUITE_P(
    Speaker, SpeakerCases, ::testing::ValuesIn(speakerCases),
    [](const ::testing::TestParamInfo<SpeakerCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace golf::testing
