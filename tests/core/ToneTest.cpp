#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/Keys.h"
#include "core/MeterNotes.h"
#include "core/ToneOutput.h"

namespace golf::test {
namespace {

class Tones : public CoreTest {
 protected:
  ToneOutput& tones = core.tones;
  std::vector<RecordedTone> heard() const { return fake.tones(); }
  TimePoint startOf(std::size_t i) const {
    return fake.tones().at(i).startedAt;
  }
};

TEST(Pitch, TopOctaveHalvedWithHalvesUp) {
  // A pitch is rounded once, from the top octave, not from a rounded octave above: 262 halved
  // twice is 65.5 and would round up to 66, where 65 is expected.
  const std::tuple<int, int, int> cases[] = {
      {0, 0, 65},   {2, 0, 262}, {2, 9, 440},   {6, 2, 4699},
      {0, 10, 117}, {3, 3, 622}, {6, 11, 7902}, {2, 1, 277},
  };
  for (const auto& [octave, semitone, hz] : cases) {
    EXPECT_EQ(pitchHz(octave, semitone), hz) << octave << " " << semitone;
  }
}

TEST(NoteLengths, InCountsOfTheToneClock) {
  EXPECT_EQ(noteCounts(64, 120).sound, 15);
  EXPECT_EQ(noteCounts(64, 120).gap, 1);
  EXPECT_EQ(noteCounts(32, 120).sound, 31);
  EXPECT_EQ(noteCounts(32, 120).gap, 4);
  EXPECT_EQ(noteCounts(24, 120).sound, 42);
  EXPECT_EQ(noteCounts(24, 120).gap, 6);
  // A rest is not as long as a note of the same length with its gap: 37 counts against 31 + 4 =
  // 35.
  EXPECT_EQ(restCounts(32, 120), 37);
  EXPECT_EQ(toneTicksToCounts(2), 66);
  EXPECT_EQ(toneTicksToCounts(1), 33);
}

// A whole sweep as the benchmarks and the page's meters take it: up the
// ladder and down again, each end played twice, as a meter plays it.
TEST(MeterSweep, RisesAndFallsOverTheWholeLadder) {
  const std::vector<int> swing = meterSweep(swingMeterLadder);
  ASSERT_EQ(swing.size(), 102u);
  EXPECT_EQ(swing.front(), 25);
  EXPECT_EQ(swing[50], 75);
  EXPECT_EQ(swing[51], 75);
  EXPECT_EQ(swing.back(), 25);
  for (std::size_t i = 1; i < 51; ++i) EXPECT_EQ(swing[i], swing[i - 1] + 1);
  for (std::size_t i = 52; i < 102; ++i) EXPECT_EQ(swing[i], swing[i - 1] - 1);
  const std::vector<int> putt = meterSweep(puttMeterLadder);
  ASSERT_EQ(putt.size(), 162u);
  EXPECT_EQ(putt.front(), 0);  // the rest
  EXPECT_EQ(putt[80], 80);
  EXPECT_EQ(putt[81], 80);
  EXPECT_EQ(putt.back(), 0);
  EXPECT_EQ(meterSweepName(swingMeterLadder),
            "swing meter sweep, l64n 25..75..25");
}

TEST_F(Tones, MeterStringsPlayTheSameNoteHoweverWritten) {
  for (const char* text : {"l64n 25", "L64N25", "l64 n  25", "\tl64n\t25"}) {
    fake.clearRecordings();
    tones.playMusic(text);
    ASSERT_EQ(heard().size(), 1u) << text;
    // Note numbers start at 1, so 25 lies 24 semitones up: octave 2, semitone 0, which is 262 Hz.
    EXPECT_EQ(heard()[0], (RecordedTone{262, 15})) << text;
  }
}

// A sharp B is the next octave's C and a flat C the last octave's B; the
// octave the string is in stays where it was.
TEST_F(Tones, SharpBAndFlatCCrossIntoTheNeighbouringOctave) {
  tones.playMusic("o2b+o3c-c");
  ASSERT_EQ(heard().size(), 3u);
  EXPECT_EQ(heard()[0].frequencyHz, pitchHz(3, 0));
  EXPECT_EQ(heard()[1].frequencyHz, pitchHz(2, 11));
  EXPECT_EQ(heard()[2].frequencyHz, pitchHz(3, 0));
  tones.playMusic("o6b#o0c-");  // no octave above the top or below the bottom
  EXPECT_EQ(heard()[3].frequencyHz, pitchHz(6, 0));
  EXPECT_EQ(heard()[4].frequencyHz, pitchHz(0, 11));
}

TEST_F(Tones, CueNoteThenMeterNoteIgnoresTheOctaveLeftBehind) {
  tones.playMusic("o0l24a+");
  tones.playMusic("l32n 40");
  tones.playMusic("l32n 0");
  tones.playMusic("L64N75");
  EXPECT_EQ(heard(), (std::vector<RecordedTone>{
                         {117, 42}, {622, 31}, {0, 37}, {4699, 15}}));
  // The n command takes its pitch from the number alone and leaves the octave of the first string
  // in place, while each l replaces the default length.
  EXPECT_EQ(tones.state().octave, 0);
  EXPECT_EQ(tones.state().defaultLength, 64);
  tones.resetMusicState();
  tones.playMusic("a");  // octave 4, a quarter note
  EXPECT_EQ(heard().back(), (RecordedTone{1760, 262}));
}

TEST_F(Tones, PlayMusicReturnsOnTheLastCountAndTheGapRunsOn) {
  tones.playMusic("l32n 30");
  // The note sounds for 31 counts and has a gap of 4. The call returns one count before the sound
  // ends, yet the next start is due at 35.
  EXPECT_EQ(fake.now(), countsToTime(30));
  // The next note starts when the gap has run, not at the return.
  tones.playMusic("l32n 31");
  EXPECT_EQ(startOf(1), countsToTime(35));
  EXPECT_EQ(fake.now(), countsToTime(35 + 30));
  // Later than its end the next one starts at once.
  pauseFor(core, 1.0f);
  const TimePoint late = fake.now();
  tones.playMusic("l32n 32");
  EXPECT_EQ(startOf(2), late);
  // A string of several notes waits for each in turn.
  tones.playMusic("l64n 25 n 0 n 26");
  EXPECT_EQ(startOf(3), late + countsToTime(35));
  EXPECT_EQ(startOf(4), late + countsToTime(35 + 16));
  EXPECT_EQ(startOf(5), late + countsToTime(35 + 16 + 18));
  EXPECT_EQ(fake.now(), late + countsToTime(35 + 16 + 18 + 14));
}

TEST_F(Tones, SweepOfFiftyOneNotesDoesNotDrift) {
  for (int note = 25; note <= 75; ++note) {
    tones.playMusic("l64n " + std::to_string(note));
    core.keyboard.keyPending();  // the meter's poll between notes
  }
  ASSERT_EQ(heard().size(), 51u);
  for (std::size_t i = 0; i < 51; ++i) {
    // The expected start converts the total count, not a sum of converted notes, so a small error
    // per note would add up and show by the end.
    EXPECT_EQ(startOf(i), countsToTime(16 * static_cast<std::int64_t>(i)));
  }
  EXPECT_EQ(heard()[9].frequencyHz, 440);
  EXPECT_EQ(heard()[50].frequencyHz, 4699);
}

TEST_F(Tones, LateWakeUpsBreakASweepUnlessTheSpeakerSchedulesAhead) {
  const TimePoint late = std::chrono::milliseconds(25);
  struct Row {
    TimePoint lead;
    bool unbroken;
  };
  // A wake-up 25 ms late is covered by a lead of 40 ms, but not by 12 ms or none.
  for (const Row& row :
       {Row{TimePoint{0}, false}, Row{std::chrono::milliseconds(12), false},
        Row{std::chrono::milliseconds(40), true}}) {
    FakePlatform speaker;
    speaker.lateWakeUps = late;
    speaker.scheduledAhead = row.lead;
    Core sweeping(speaker);
    std::vector<TimePoint> starts;
    for (int note = 25; note <= 75; ++note) {
      sweeping.tones.playMusic("l64n " + std::to_string(note));
      starts.push_back(sweeping.tones.lastPartStartedAt());
    }
    const auto lead = row.lead.count();
    EXPECT_EQ(sweeping.tones.restarts() == 0, row.unbroken) << lead;
    for (std::size_t i = 0; row.unbroken && i < starts.size(); ++i) {
      // Each note where it belongs in the sweep, though handed over late.
      EXPECT_EQ(starts[i], countsToTime(16 * static_cast<std::int64_t>(i)))
          << lead << " note " << i;
    }
    if (!row.unbroken) {
      // Without the lead a note starts when it is handed over.
      EXPECT_GT(starts.back(), countsToTime(16 * 50)) << lead;
      EXPECT_EQ(starts.back(), speaker.tones().back().startedAt) << lead;
    }
  }
}

TEST_F(Tones, PlayToneQueuesBehindTheToneStillSounding) {
  // Each call waits for the tone before it and returns as its own starts: the fourth starts at 3 *
  // 66 = 198, and the note after it waits until 264.
  for (float hz : {333.0f, 444.0f, 555.0f, 666.0f}) tones.playTone(hz, 2);
  ASSERT_EQ(heard().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(heard()[i].counts, 66);
    EXPECT_EQ(startOf(i), countsToTime(66 * static_cast<std::int64_t>(i)));
  }
  EXPECT_EQ(heard()[3].frequencyHz, 666);
  // The last call returned at once, when its tone started.
  EXPECT_EQ(fake.now(), countsToTime(198));
  tones.playMusic("l64n 25");
  EXPECT_EQ(startOf(4), countsToTime(264));
}

TEST_F(Tones, KeysDuringNotesStayForTheNextPoll) {
  // Notes are counted from 1, so the x arrives during the second one; playing must not take it
  // from the keyboard.
  fake.keyDuringNote(2, "x");
  tones.playMusic("l64n 25");
  EXPECT_FALSE(core.keyboard.keyPending());
  tones.playMusic("l64n 26");
  EXPECT_EQ(core.keyboard.readPending(), "x");
}

TEST_F(Tones, LeaveKeyIsTakenBetweenNotesAndTheSweepGoesOn) {
  int asked = 0;
  core.keyboard.armLeaveKey([&] {
    ++asked;
    pauseFor(core, 2.0f);  // the player reads the question and answers
    core.keyboard.rearmLeaveKey();
  });
  // F10 during the third note runs the handler before the fourth, n 28, which is octave 2,
  // semitone 3, or 311 Hz. The later notes must reckon from that delayed start.
  fake.keyDuringNote(3, keys::F10);
  fake.keyDuringNote(5, "s");
  for (int note = 25; note <= 31; ++note) {
    tones.playMusic("l64n " + std::to_string(note));
  }
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(heard().size(), 7u);
  EXPECT_EQ(heard()[3].frequencyHz, 311);  // no note lost or repeated
  // The fourth note waited for the answer, the rest follow it back to back.
  EXPECT_GT(startOf(3),
            startOf(2) + countsToTime(16) + TimePoint{1'900'000'000});
  EXPECT_EQ(startOf(4), startOf(3) + countsToTime(16));
  EXPECT_TRUE(core.keyboard.leaveKeyArmed());
  EXPECT_EQ(core.keyboard.readPending(), "s");  // the F10 was not
  EXPECT_FALSE(core.keyboard.keyPending());
}

TEST_F(Tones, UnknownCommandsAndOutOfRangeNumbersAreErrors) {
  EXPECT_THROW(tones.playMusic("t120"), std::invalid_argument);
  EXPECT_THROW(tones.playMusic("n85"), std::invalid_argument);
  EXPECT_THROW(tones.playMusic("o7"), std::invalid_argument);
  EXPECT_THROW(tones.playMusic("l0"), std::invalid_argument);
  try {
    tones.playMusic("l64x");
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    // Named as the string is read, in capitals.
    EXPECT_EQ(std::string(error.what()), "music string: unknown command X");
  }
}

}  // namespace
}  // namespace golf::test
