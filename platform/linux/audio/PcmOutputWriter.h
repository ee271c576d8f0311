// Writes to a PcmOutput by the rules of what devices really do. Every wait
// is bounded by a period, and nothing is retried without one, so that a
// device that has gone away (an audio server killed, a headset unplugged)
// is found out within a few periods instead of being written to for ever:
//
// - no room (-EAGAIN): wait for room, at most a period at a time; a device
//   that takes no frame for a few periods in a row is lost;
// - run dry (-EPIPE): prepared again once; run dry again before it took a
//   frame since (an audio server that has gone answers every write so, and
//   lets itself be prepared every time), or too often within a period's
//   time, it is lost;
// - suspended (-ESTRPIPE): resumed, retried after a period while it says it
//   is still waking, prepared when it cannot resume;
// - any other error: lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/Platform.h"
#include "platform/linux/audio/PcmOutput.h"
#include "platform/linux/audio/SpeakerClock.h"

namespace golf {

enum class PcmWrite { Written, Interrupted, Lost };

class PcmOutputWriter {
 public:
  PcmOutputWriter(PcmOutput& output, SpeakerClock& clock);

  // Keeps the device holding at least half of `frames` when written to:
  // when it starts, or has run low, silence fills it up to `frames` first,
  // so that everything written is heard that much later (a long buffer).
  void keepFull(std::size_t frames) { keepFull_ = frames; }

  // Queues all `count` frames. `interrupted` is asked before each try and
  // ends the write early when it says so.
  PcmWrite write(const std::int16_t* frames, std::size_t count,
                 const std::function<bool()>& interrupted = {});
  // Plays what has been written to its end. False when the device failed,
  // or took longer than it said it would and a second more (what it still
  // held is dropped).
  bool drain();

  // Waits of a period in a row without a frame taken before it is lost.
  static constexpr int lostAfterWaits = 8;
  // Recoveries from a run dry within a period's time before it is lost.
  static constexpr std::size_t recoveriesPerPeriod = 3;

 private:
  bool recover(long error);
  bool recoverFromRunDry();
  bool resumeFromSuspend();
  PcmWrite writeAll(const std::int16_t* frames, std::size_t count,
                    const std::function<bool()>& interrupted);
  TimePoint frames(std::size_t count) const;

  PcmOutput& output_;
  SpeakerClock& clock_;
  std::size_t keepFull_ = 0;
  TimePoint periodTime_;
  // Whether a frame has been taken since the last recovery from a run dry.
  bool tookSinceRecovery_ = true;
  std::deque<TimePoint> recoveries_;
};

}  // namespace golf
