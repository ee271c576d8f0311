// A fake audio device on the virtual clock, for the speaker's tests. It
// behaves as ALSA's devices do in non-blocking mode: it plays what is
// written at its rate from the instant it starts, holds at most its buffer
// (a write takes what fits, -EAGAIN when nothing does), runs dry when it is
// not fed in time (-EPIPE until prepared), reports as its delay what it
// holds plus a scripted server delay, and records every frame with the
// instant it is heard (frames dropped before they are played are not).
//
// Its faults are scripted on the clock: an audio server that goes away
// (every device then answers every write with -EPIPE and lets itself be
// prepared, and none can be opened until it is back), a run dry, a
// suspend, a device that takes nothing, failed writes. A loop that asks it
// the same thing again and again without letting time pass fails the test.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "linux/VirtualSpeakerClock.h"
#include "platform/linux/audio/PcmOutput.h"
#include "platform/linux/audio/Speaker.h"

namespace golf::testing {

struct FakePcmSettings {
  unsigned rate = 48000;
  std::size_t periodFrames = 128;
  std::size_t bufferFrames = 384;
  // Heard this long after the device plays it (an audio server, a headset).
  TimePoint serverDelay{0};
};

// A run of sound as the listener hears it.
struct HeardSpan {
  int device;  // which opening of the device (1: the first)
  TimePoint start;
  TimePoint end;
};

// A scripted stretch of time, [from, until).
struct Stretch {
  TimePoint from;
  TimePoint until;
  bool holds(TimePoint at) const { return at >= from && at < until; }
};

class FakePcm {
 public:
  FakePcm(VirtualSpeakerClock& clock, FakePcmSettings settings);

  PcmOpener opener();

  // The server is gone for `down`: the devices open at its start are lost
  // for good, and none can be opened until its end.
  void serverGone(Stretch down) { outages_.push_back(down); }
  // The device runs dry at `at` (what it held is lost), as on a glitch.
  void runsDryAt(TimePoint at) { runsDry_.push_back(at); }
  // It is suspended at `at`; resume() answers -EAGAIN `wakingTries` times,
  // then succeeds, or answers -ENOSYS when `resumes` is false.
  void suspendedAt(TimePoint at, int wakingTries, bool resumes);
  // Writes take nothing (-EAGAIN) while its wait says there is room.
  void takesNothing(Stretch stretch) { takesNothing_.push_back(stretch); }
  // A drain under way never ends.
  void drainsForEver() { drainsForEver_ = true; }
  // Writes fail (-EIO).
  void writesFail(Stretch stretch) { writesFail_.push_back(stretch); }
  // Its output rate changes for devices opened from `at` on (a server that
  // comes back with another delay).
  void serverDelayFrom(TimePoint at, TimePoint delay);

  // The sound heard, in order: runs of frames that are not silent and
  // follow each other without a gap.
  std::vector<HeardSpan> heard() const;
  int opened() const { return opened_; }
  int openAttempts() const { return attempts_; }
  int closed() const { return closed_; }
  // Each stop of a stream: when, and when the last frame written to it
  // before would have been heard.
  struct Stop {
    TimePoint at;
    TimePoint lastHeard;
  };
  const std::vector<Stop>& stops() const { return stops_; }

 private:
  class Output;
  struct Chunk {
    int device;
    TimePoint heardAt;  // the first frame's
    std::vector<std::int16_t> samples;
  };
  struct Suspend {
    TimePoint at;
    int wakingTries;
    bool resumes;
  };
  TimePoint frames(std::size_t count) const;
  static bool within(const std::vector<Stretch>& stretches, TimePoint at);
  // Counts a call to a device; too many at one instant is a spinning loop.
  void called();

  VirtualSpeakerClock& clock_;
  FakePcmSettings settings_;
  std::vector<Stretch> outages_;
  std::vector<TimePoint> runsDry_;
  std::vector<Suspend> suspends_;
  std::vector<Stretch> takesNothing_;
  std::vector<Stretch> writesFail_;
  std::optional<std::pair<TimePoint, TimePoint>> laterDelay_;
  bool drainsForEver_ = false;
  std::vector<Chunk> chunks_;
  std::vector<Stop> stops_;
  int opened_ = 0;
  int attempts_ = 0;
  std::atomic<int> closed_ = 0;
  TimePoint lastCall_{-1};
  int callsAtOnce_ = 0;
};

}  // namespace golf::testing
