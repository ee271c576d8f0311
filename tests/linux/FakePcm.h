// A fake audio device on the virtual clock, for the speaker's tests. It
// plays what is written at its rate from the instant it starts (and starts
// again after running dry), holds at most its buffer (a write waits on the
// clock for room), reports as its delay what it holds plus a scripted
// server delay, and records every frame with the instant it is heard. It
// can be made to fail: no device to open for a while, or writes that fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "linux/VirtualSpeakerClock.h"
#include "platform/linux/PcmOutput.h"
#include "platform/linux/Speaker.h"

namespace golf::testing {

struct FakePcmSettings {
  unsigned rate = 48000;
  std::size_t periodFrames = 128;
  std::size_t bufferFrames = 384;
  // Heard this long after the device plays it (an audio server, a headset).
  TimePoint serverDelay{0};
  // Frames of silence the device is kept filled with when it starts or runs
  // low, as the ALSA output does for a long buffer; 0 for none.
  std::size_t keptFull = 0;
};

// A run of sound as the listener hears it.
struct HeardSpan {
  int device;  // which opening of the device (1: the first)
  TimePoint start;
  TimePoint end;
};

class FakePcm {
 public:
  FakePcm(VirtualSpeakerClock& clock, FakePcmSettings settings);

  PcmOpener opener();
  // No device can be opened from `from` until `until`.
  void unavailable(TimePoint from, TimePoint until);
  // Every write fails from `from` until `until`.
  void writesFail(TimePoint from, TimePoint until);

  // The sound heard, in order: runs of frames that are not silent and
  // follow each other without a gap.
  std::vector<HeardSpan> heard() const;
  int opened() const { return opened_; }
  int closed() const { return closed_; }

 private:
  class Output;
  struct Chunk {
    int device;
    TimePoint heardAt;  // the first frame's
    std::vector<std::int16_t> samples;
  };
  TimePoint frames(std::size_t count) const;

  VirtualSpeakerClock& clock_;
  FakePcmSettings settings_;
  std::optional<std::pair<TimePoint, TimePoint>> unavailable_;
  std::optional<std::pair<TimePoint, TimePoint>> writesFail_;
  std::vector<Chunk> chunks_;
  int opened_ = 0;
  int closed_ = 0;
};

}  // namespace golf::testing
