// What the visible meter shows and when it changes: the note the player
// hears (each from the instant it reaches the listener, so a note handed to
// the speaker early is shown late, as it is heard), the name of a sample
// while it plays, or nothing.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace golf {

struct MeterView {
  enum class Kind { Blank, Note, Sample };
  Kind kind = Kind::Blank;
  MeterLadder ladder = MeterLadder::Swing;
  int note = 0;
  std::string sample;
  bool operator==(const MeterView&) const = default;
};

class MeterSchedule {
 public:
  void note(MeterLadder ladder, int note, TimePoint audibleAt);
  void stopped();
  // Empty: the sample has ended.
  void sample(const std::string& name);

  // What is shown at `now`. Notes heard by then are taken in, so `now`
  // must not go back.
  MeterView at(TimePoint now);
  // The first instant after `now` at which what is shown changes.
  std::optional<TimePoint> nextChange(TimePoint now);

 private:
  struct Pending {
    MeterLadder ladder;
    int note;
    TimePoint audibleAt;
  };
  void takeHeard(TimePoint now);

  std::deque<Pending> pending_;  // in order of audibleAt
  std::optional<Pending> heard_;
  std::string sample_;
};

}  // namespace golf
