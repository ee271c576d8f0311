// What the swing meter and the putt meter share: the three low cue notes
// before the ladder, and the steps of the ladder with the notes as the
// player hears them.
//
// The audio output may reach the player's ears well after a note is handed
// to it (a server's buffer, a wireless headset). The player stops the meter
// on the note he hears, so a key is given the note whose audible interval
// (from its audible start to the next note's) holds the instant the key
// arrived, not the note sounding when the key is read. The notes, their
// order and their lengths are not changed by this, and the meter still ends
// at the step where the key is read.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/MeterNotes.h"
#include "platform/Platform.h"

namespace golf {

struct Core;

// A pause of 0.4 s, three cue notes each followed by 0.4 s, then the flush
// of the keys and the button pressed meanwhile, so that nothing typed
// during the cues stops the meter. A late output can still be playing the
// last cue when the pause is over: the flush then waits until that cue has
// been heard to its end.
void playMeterCues(Core& core);

// The notes heard in one run of a meter, from its first note or from the
// last break in it (the leave question, a sweep that started afresh after
// a late wake-up): a key is never given a note from before such a break.
// Each note is kept with the instant it was played; when it is heard is
// asked of the platform when a key is placed, so that a note the output
// held back (an audio server that stalled) is placed where it was heard.
class HeardNotes {
 public:
  void add(int note, TimePoint playedAt);
  void clear() { notes_.clear(); }
  bool empty() const { return notes_.empty(); }
  // The note whose audible interval holds `arrivedAt`; a key that arrived
  // before the first note was heard takes the first note. Nothing when no
  // note has been heard since the last break.
  std::optional<int> noteAt(TimePoint arrivedAt,
                            const Platform& platform) const;

 private:
  struct Heard {
    int note;
    TimePoint playedAt;
  };
  // Enough for a key to be placed against several seconds of notes.
  static constexpr std::size_t kept = 1024;
  std::deque<Heard> notes_;
};

// One run of a meter, its notes played as its description says. The
// platform is told of each note and when it is heard, and that the meter
// has stopped when the run ends (also when it is left by the leave
// question).
class MeterRun {
 public:
  MeterRun(Core& core, const MeterDescription& meter);
  ~MeterRun();
  MeterRun(const MeterRun&) = delete;
  MeterRun& operator=(const MeterRun&) = delete;

  // One step: the note (its music string), then one raw look at the keyboard
  // (any key counts and is used up; no hot keys) and one at the button latch. A
  // press gives the note taken: for a key the note heard when it arrived, for
  // the button (whose latch tells no time) this step's note. Nothing without a
  // press.
  std::optional<int> step(int note);

  // The ladder's steps, half-sweep after half-sweep, until a press gives a
  // stop that `taken` accepts: the meter has then stopped, and that note is
  // returned. A stop it refuses ends the half-sweep at the step where it
  // was read, and the next half begins.
  int sweepUntil(const std::function<bool(int stop)>& taken);

  // The meter has stopped.
  void finish();

 private:
  // Forgets the notes heard before a break since the last look.
  void cutAtBreaks();

  Core& core_;
  const MeterDescription& meter_;
  HeardNotes heard_;
  std::uint64_t interruptions_ = 0;
  std::uint64_t restarts_ = 0;
  bool finished_ = false;
};

}  // namespace golf
