// A fake audio device on the virtual clock, for the speaker's tests. It
// behaves as ALSA's devices do in non-blocking mode: it plays what is
// written at its rate from the instant it starts, holds at most its buffer
// (a write takes what fits, -EAGAIN when nothing does), runs dry when it is
// not fed in time (-EPIPE until prepared), reports as its delay what it
// holds plus a scripted server delay, and records every frame with the
// instant it is heard (frames dropped before they are played are not).
//
// Through an audio server with a period of its own (its quantum) it takes
// a whole block at each of the server's cycles instead, heard during the
// next cycle, and pads with silence what it lacks, as such a server does.
// A block of more than four of the device's periods is more than the
// device can pass on at once: it then takes at most eight of its periods
// at each cycle, falling behind, as a server's ALSA plugin does.
//
// Its faults are scripted on the clock: an audio server that goes away
// (every device then answers every write with -EPIPE and lets itself be
// prepared, and none can be opened until it is back), one that stalls for
// a while (it takes and plays nothing, and goes on with what it held), a
// run dry, a suspend, a device that takes nothing, failed writes, a wait
// that answers "not now" at once, a drain that fails. A loop
// that asks it the same thing again and again without letting time pass
// fails the test.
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
  // A device opened with a period of `periodFrames` has a buffer of
  // `bufferFrames` (at least the periods an ALSA device is given); one
  // asked for another period has that period and a buffer as many times
  // longer.
  std::size_t periodFrames = 128;
  std::size_t bufferFrames = 384;
  // Heard this long after the device plays it (an audio server, a headset).
  TimePoint serverDelay{0};
  // The server's period in frames (0: none, frame by frame as a card).
  std::size_t serverPeriod = 0;
  // A stream that plays only once it holds this many frames (a server
  // that fills a buffer of its own first); 0: from its first write.
  std::size_t startsWhenHolding = 0;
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
  // The device as opened with the settings' own period.
  std::unique_ptr<PcmOutput> open();

  // The server is gone for `down`: the devices open at its start are lost
  // for good, and none can be opened until its end.
  void serverGone(Stretch down) { outages_.push_back(down); }
  // The server stalls for `stalled` (stopped, as by SIGSTOP): it takes and
  // plays nothing, what the device holds stays there and is heard after.
  // Stalls must not overlap.
  void stalls(Stretch stalled);
  // The device runs dry at `at` (what it held is lost), as on a glitch.
  void runsDryAt(TimePoint at) { runsDry_.push_back(at); }
  // It is suspended at `at`; resume() answers -EAGAIN `wakingTries` times,
  // then succeeds, or answers -ENOSYS when `resumes` is false.
  void suspendedAt(TimePoint at, int wakingTries, bool resumes);
  // Writes take nothing (-EAGAIN) while its wait says there is room.
  void takesNothing(Stretch stretch) { takesNothing_.push_back(stretch); }
  // A drain under way never ends; or one is refused at once (-EIO).
  void drainsForEver() { drainsForEver_ = true; }
  void drainFails() { drainFails_ = true; }
  // While it has no room, its wait answers -EAGAIN at once.
  void waitsAnswerNotNow(Stretch stretch) {
    waitsAnswerNotNow_.push_back(stretch);
  }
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
  // The periods the devices were opened with, in order.
  const std::vector<std::size_t>& periodsOpened() const { return periods_; }
  // Each stop of a stream: when, and when the last frame written to it
  // before would have been heard.
  struct Stop {
    TimePoint at;
    TimePoint lastHeard;
  };
  const std::vector<Stop>& stops() const { return stops_; }

 private:
  class Output;
  // A block the server took at one of its cycles: the frames [from, to) of
  // a stream, heard from `heardFrom` on the server's clock.
  struct Take {
    std::uint64_t from;
    std::uint64_t to;
    TimePoint heardFrom;
  };
  // One start of a device's stream, until it is prepared, stopped or
  // closed.
  struct Stream {
    int device;
    TimePoint start;  // on the server's clock
    TimePoint serverDelay;
    // Frames of it ever played; all written while it goes on.
    std::optional<std::uint64_t> playedEnd;
    std::vector<Take> takes;  // through a server with a period
  };
  struct Chunk {
    std::size_t stream;
    std::uint64_t position;  // of its first frame in the stream
    std::vector<std::int16_t> samples;
  };
  struct Suspend {
    TimePoint at;
    int wakingTries;
    bool resumes;
  };
  TimePoint frames(std::uint64_t count) const;
  std::uint64_t framesIn(TimePoint time) const;
  // The server's clock: wall time that stops while the server stalls.
  TimePoint serverTime(TimePoint wall) const;
  TimePoint wallTime(TimePoint server) const;
  // When a frame of a stream is heard, if it ever is.
  std::optional<TimePoint> heardAt(const Stream& stream,
                                   std::uint64_t frame) const;
  static bool within(const std::vector<Stretch>& stretches, TimePoint at);
  // Counts a call to a device; too many at one instant is a spinning loop.
  void called();

  VirtualSpeakerClock& clock_;
  FakePcmSettings settings_;
  std::vector<Stretch> outages_;
  std::vector<Stretch> stalls_;
  std::vector<TimePoint> runsDry_;
  std::vector<Suspend> suspends_;
  std::vector<Stretch> takesNothing_;
  std::vector<Stretch> writesFail_;
  std::optional<std::pair<TimePoint, TimePoint>> laterDelay_;
  std::vector<Stretch> waitsAnswerNotNow_;
  bool drainsForEver_ = false;
  bool drainFails_ = false;
  std::vector<Stream> streams_;
  std::vector<Chunk> chunks_;
  std::vector<Stop> stops_;
  std::vector<std::size_t> periods_;
  int opened_ = 0;
  int attempts_ = 0;
  std::atomic<int> closed_ = 0;
  TimePoint lastCall_{-1};
  int callsAtOnce_ = 0;
};

}  // namespace golf::testing
