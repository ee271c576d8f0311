// The speaker: music strings and plain tones on the tone clock
// (1193182 / 2048 Hz). Note lengths are kept as absolute deadlines on the
// monotonic clock, so a sweep of notes does not drift; playMusic returns on
// the last count of its last note, whose silent gap runs on while the
// caller continues.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Platform.h"

namespace golf {

class Keyboard;

struct MusicState {
  int octave = 4;
  int defaultLength = 4;
  int tempo = 120;
};

// Frequency of semitone 0..11 of octave 0..6, from the top-octave table.
int pitchHz(int octave, int semitone);

struct NoteCounts {
  int sound = 0;  // counts the note sounds
  int gap = 0;    // counts of silence after it
};
// Articulated note of length 1..64 at a tempo.
NoteCounts noteCounts(int length, int tempo);
// A rest ("N" 0) of length 1..64: silence, not articulated.
int restCounts(int length, int tempo);
// playTone's length: ticks x 22 rounded, plus half of it.
int toneTicksToCounts(float durationTicks);

class ToneOutput {
 public:
  ToneOutput(Platform& platform, Keyboard& keyboard);

  void playMusic(std::string_view text);
  void playTone(float frequencyHz, float durationTicks);
  void resetMusicState();
  const MusicState& state() const { return state_; }

  // The instant the last part's (note's or rest's) sound starts on the
  // speaker: where it was queued, or as early as a late hand-over allows.
  TimePoint lastPartStartedAt() const { return lastPartStartedAt_; }
  // How many times the queue had run out and a part started afresh instead
  // of back to back (the first tone, after a pause, a sample, a question or
  // a late wake-up): a break in a sweep of notes.
  std::uint64_t restarts() const { return restarts_; }

 private:
  // Starts a part of `soundCounts` at the end of what is queued (or now,
  // when that has passed), queues `totalCounts`, and returns the instant
  // the last count of its sound part begins.
  TimePoint startPart(int frequencyHz, int soundCounts, int totalCounts);

  Platform& platform_;
  Keyboard& keyboard_;
  MusicState state_;
  // The end of what is queued: `queuedCounts_` tone-clock counts after
  // `anchor_`, summed as counts so that a long sweep does not drift.
  TimePoint anchor_{0};
  std::int64_t queuedCounts_ = 0;
  TimePoint lastPartStartedAt_{0};
  std::uint64_t restarts_ = 0;
};

}  // namespace golf
