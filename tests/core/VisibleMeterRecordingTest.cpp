// The fake platform's record of what the visible meter is told: each call
// in order, with the virtual instant it was made at.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/fake/FakePlatform.h"

namespace golf::test {
namespace {

using namespace std::chrono_literals;
using Kind = VisibleMeterEvent::Kind;

TEST(VisibleMeterRecording, NotesStopsAndSamplesWithTheirInstants) {
  FakePlatform fake;
  fake.outputLatency = 30ms;
  fake.keyAt(0.5, "x");
  fake.waitForKey(std::nullopt);  // the clock moves to the key, 0.5 s
  fake.meterNote(MeterLadder::Putt, 7, fake.audibleTime(fake.now()));
  fake.meterStopped();
  fake.samplePlaying("hitputt");
  const auto& events = fake.visibleMeterEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::Note);
  EXPECT_EQ(events[0].ladder, MeterLadder::Putt);
  EXPECT_EQ(events[0].note, 7);
  EXPECT_EQ(events[0].at, TimePoint{500ms});
  EXPECT_EQ(events[0].audibleAt, TimePoint{530ms});
  EXPECT_EQ(events[1].kind, Kind::Stopped);
  EXPECT_EQ(events[1].at, TimePoint{500ms});
  EXPECT_EQ(events[2].kind, Kind::Sample);
  EXPECT_EQ(events[2].sample, "hitputt");
  fake.clearRecordings();
  EXPECT_TRUE(fake.visibleMeterEvents().empty());
}

}  // namespace
}  // namespace golf::test
