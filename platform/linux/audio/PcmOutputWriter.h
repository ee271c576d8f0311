// Writes to a PcmOutput by the rules of what devices really do. A device is
// judged by time, not by a count of tries: it is lost when it reports an
// error that recovery cannot mend, or when it has taken nothing for longer
// than a real server stalls (lostAfter()). Shorter stalls are ridden out;
// every wait is bounded, and nothing is retried without one, so that a
// device that has gone away (an audio server killed, a headset unplugged)
// is found out without being written to for ever:
//
// - no room (-EAGAIN): wait for room, at most a period at a time; a write
//   with a deadline gives up its frames at the deadline (they were for an
//   instant that has passed), the device not yet lost;
// - run dry (-EPIPE): prepared again once; run dry again before it took a
//   frame since (an audio server that has gone answers every write so, and
//   lets itself be prepared every time), or too often within a period's
//   time, it is lost;
// - suspended (-ESTRPIPE): resumed, retried after a period while it says it
//   is still waking, prepared when it cannot resume;
// - any other error: lost.
//
// It also watches how much the device takes at once: an audio server takes
// a block of its own period (its quantum) at a time, and one whose blocks
// are much longer than the device's period cannot be fed through it in time
// (periodToFit() then tells the period to open the device with).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/Platform.h"
#include "platform/linux/audio/PcmOutput.h"
#include "platform/linux/audio/SpeakerClock.h"

namespace golf {

// Written: all of it queued. Dropped: the device took nothing until the
// write's deadline and what was left of it was given up; the device is
// stalled but not lost. Interrupted: asked to stop. Lost: the device is.
enum class PcmWrite { Written, Dropped, Interrupted, Lost };

class PcmOutputWriter {
 public:
  PcmOutputWriter(PcmOutput& output, SpeakerClock& clock);

  // Keeps the device holding at least half of `frames` when written to:
  // when it starts, or has run low, silence fills it up to `frames` first,
  // so that everything written is heard that much later (a long buffer).
  void keepFull(std::size_t frames) { keepFull_ = frames; }
  // For a writer that keeps to the clock (the speaker): the device is
  // given no more than the blocks it takes need, so that what is written
  // while the device stalls does not pile up to be heard late.
  void limitHeld() { limitHeld_ = true; }

  // Queues all `count` frames. `interrupted` is asked before each try and
  // ends the write early when it says so; by `deadline` whatever the device
  // has not taken is dropped.
  PcmWrite write(const std::int16_t* frames, std::size_t count,
                 const std::function<bool()>& interrupted = {},
                 std::optional<TimePoint> deadline = std::nullopt);
  // Plays what has been written to its end. False when the device failed,
  // or took longer than it said it would and a second more (what it still
  // held is dropped).
  bool drain();
  // Drops what the device holds and stops it until the next write.
  void stop();
  // Whether the device still holds frames written to it that it has not
  // passed on (a server that stalls leaves them there).
  bool holdsWritten();

  // The delay the device reported after the latest write that it took
  // frames from, in frames; nothing before one.
  std::optional<long> delayAfterWrite() const { return delayAfterWrite_; }
  // Frames written since the device's stream last started, and a number
  // that changes each time it starts afresh (a recovery, a stop).
  std::uint64_t framesInStream() const { return framesInStream_; }
  unsigned streamStarts() const { return streamStarts_; }

  // How long the device may take nothing before it is lost: at least
  // `minimumStall`, four of the server's periods (the largest block the
  // device was seen to take, at least its own period) and twice the delay
  // it last reported.
  TimePoint lostAfter() const;
  // Zero while the device's period suits it; otherwise the period to open
  // it with, once it has been seen twice to take more at once than
  // `blocksPerPeriod` of its periods (it then keeps up only part of the
  // time), or to run dry again and again within a second
  // while it still held frames it could not have played by then (it wants more
  // at once than it can hold).
  std::size_t periodToFit() const;

  static constexpr std::chrono::milliseconds minimumStall{250};
  static constexpr std::size_t blocksPerPeriod = 4;
  // Recoveries from a run dry within a period's time before it is lost.
  static constexpr std::size_t recoveriesPerPeriod = 3;

 private:
  bool recover(long error);
  bool recoverFromRunDry();
  bool resumeFromSuspend();
  PcmWrite writeAll(const std::int16_t* frames, std::size_t count,
                    const std::function<bool()>& interrupted,
                    std::optional<TimePoint> deadline);
  // Asks the device for its room, noting what it took since the last look:
  // the room, or an error.
  long look();
  // The most the device may hold when it is to hold no more than needed,
  // for writes of `count` frames.
  std::size_t heldLimit(std::size_t count) const;
  void streamStarted();
  // Before the first frames of a stream, silence as long as a block the
  // device takes, when that is longer than its period.
  void leadIn(std::size_t count);
  void fillWithSilence(std::size_t count);
  // Waits for room until `until` at most; never returns at once twice.
  int waitForRoom(TimePoint until);
  TimePoint frames(std::size_t count) const;

  PcmOutput& output_;
  SpeakerClock& clock_;
  std::size_t keepFull_ = 0;
  bool limitHeld_ = false;
  TimePoint periodTime_;
  // Whether a frame has been taken since the last recovery from a run dry.
  bool tookSinceRecovery_ = true;
  std::deque<TimePoint> recoveries_;
  // Since when the device has taken nothing, while it is written to and
  // takes nothing; how long it had taken nothing when its stream was
  // stopped (a stall is timed only while the device is asked to play).
  std::optional<TimePoint> stalledSince_;
  TimePoint stalledBeforeStop_{0};
  // The room after the last look or write, while the stream runs, and when
  // that was.
  std::optional<long> lastRoom_;
  TimePoint lastLook_{0};
  // The largest block seen taken at once (beyond what the time between the
  // two looks would have played), and how often one of more than
  // blocksPerPeriod periods was.
  std::size_t largestBlock_ = 0;
  // More than it held when it last took all it held or ran dry holding
  // frames: it wants at least this much at once.
  std::size_t wantsHeld_ = 0;
  std::size_t oversizedBlock_ = 0;
  int oversizedBlocks_ = 0;
  // Whether it has taken any frame since its stream started, and whether
  // it was filled with silence as it waited to start.
  bool tookInStream_ = false;
  bool waitedToStart_ = false;
  // When the device last ran dry holding frames it could not have played,
  // in a stream started again after a run dry; whether the stream is one.
  std::deque<TimePoint> dryWhileHolding_;
  bool afterRunDry_ = false;
  std::optional<long> delayAfterWrite_;
  std::uint64_t framesInStream_ = 0;
  unsigned streamStarts_ = 0;
};

}  // namespace golf
