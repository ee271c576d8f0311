// The swing meter: cues, flush, the ladder, the stop and the power rule.
#include <string>
#include <vector>

#include "core/Core.h"
#include "core/SwingMeter.h"
#include "gtest/gtest.h"
#include "platform/fake/FakePlatform.h"

namespace golf {
namespace {

constexpr int cueNotes = 3;

std::vector<RecordedTone> sounding(const FakePlatform& fake) {
  std::vector<RecordedTone> notes;
  for (const RecordedTone& tone : fake.tones()) {
    if (tone.frequencyHz > 0) notes.push_back(tone);
  }
  return notes;
}

TEST(SwingMeter, TheNoteAtWhichAKeyArrivesStopsIt) {
  struct Case {
    int noteAfterCues;  // 1 = the first note of the ladder (25)
    float stop;
  };
  const Case cases[] = {
      {1, 25},    // during the first rising note
      {26, 50},   //
      {49, 73},   //
      {51, 75},   // the top of the rising sweep
      {52, 75},   // the first falling note
      {54, 73},   //
      {102, 25},  // the last falling note
      {103, 25},  // the next rising sweep, no cues again
      {104, 26},  //
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    Core core(fake);
    fake.keyDuringNote(cueNotes + c.noteAfterCues, "x");
    EXPECT_EQ(runSwingMeter(core), c.stop) << c.noteAfterCues;
    EXPECT_EQ(static_cast<int>(sounding(fake).size()),
              cueNotes + c.noteAfterCues)
        << c.noteAfterCues;
  }
}

TEST(SwingMeter, KeysDuringTheCuesAreFlushed) {
  FakePlatform fake;
  Core core(fake);
  fake.keyDuringNote(1, "a");
  fake.keyDuringNote(3, "b");
  fake.keyDuringNote(cueNotes + 10, " ");
  EXPECT_EQ(runSwingMeter(core), 34);
  EXPECT_FALSE(core.keyboard.keyPending());
}

TEST(SwingMeter, TheButtonStopsItToo) {
  FakePlatform fake;
  Core core(fake);
  fake.buttonDuringNote(cueNotes + 48);
  EXPECT_EQ(runSwingMeter(core), 72);
}

TEST(SwingMeter, CuesThenARisingLadderOfSixtyFourthNotes) {
  FakePlatform fake;
  Core core(fake);
  fake.keyDuringNote(cueNotes + 51, " ");
  runSwingMeter(core);
  const std::vector<RecordedTone> notes = sounding(fake);
  ASSERT_EQ(notes.size(), 54u);
  // The meter waits 0.4 s, and 0.4 s after each cue.
  EXPECT_GE(notes[0].startedAt, std::chrono::milliseconds(400));
  EXPECT_GE(notes[1].startedAt - notes[0].startedAt,
            std::chrono::milliseconds(400));
  EXPECT_EQ(notes[0].frequencyHz, notes[2].frequencyHz);
  for (std::size_t i = cueNotes + 1; i < notes.size(); ++i) {
    EXPECT_GT(notes[i].frequencyHz, notes[i - 1].frequencyHz) << i;
    EXPECT_EQ(notes[i].counts, notes[cueNotes].counts) << i;
  }
  EXPECT_LT(notes[cueNotes].counts, notes[0].counts);
  // A step of the ladder is a sixty-fourth note: about 30 ms.
  const auto step = notes[cueNotes + 1].startedAt - notes[cueNotes].startedAt;
  const double ms = std::chrono::duration<double, std::milli>(step).count();
  EXPECT_GT(ms, 25.0);
  EXPECT_LT(ms, 32.0);
}

TEST(SwingPower, TheNoteGivesThePower) {
  EXPECT_FALSE(swingPowerFor(25).has_value());
  EXPECT_EQ(swingPowerFor(26), 0.02f);
  EXPECT_EQ(swingPowerFor(72), 0.94f);
  EXPECT_EQ(swingPowerFor(73), 0.96f);
  EXPECT_EQ(swingPowerFor(75), 1.0f);
  EXPECT_FALSE(isGreatSwing(72));
  EXPECT_TRUE(isGreatSwing(73));
  EXPECT_TRUE(isGreatSwing(75));
}

}  // namespace
}  // namespace golf
