// The PC speaker as square waves on the audio output. The caller keeps the
// time (each tone comes with the instant it ends); an audio thread turns
// the current tone into samples, continuing the wave's phase from one tone
// to the next so back-to-back notes join without a click, and plays
// silence otherwise. Without an audio device the speaker is silent and
// nothing else changes: the tones keep exactly the same timing.
//
// The sound reaches the listener later than it is written: for each period
// written, the speaker notes the instant its first frame stands for and the
// delay the device reports right after the write, so that it can tell when
// a sound played at a given instant is heard.
//
// KAVRIN_AUDIO_BUFFER_MS, a diagnostic setting in the environment, asks for
// a buffer of that many milliseconds (1 to 2000), kept full, instead of the
// small one: the tones are then heard that much later, as through a slow
// audio server or a wireless headset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Platform.h"
#include "platform/linux/SquareWave.h"

namespace golf {

class PcmOutput;

class Speaker {
 public:
  // `useAudio` false: silent from the start, no device is opened.
  explicit Speaker(bool useAudio);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Sounds `frequencyHz` (0: silence) from `startedAt` until `endsAt`.
  void start(int frequencyHz, TimePoint startedAt, TimePoint endsAt);

  // Lets another program (a sound player) have the device until resume().
  void release();
  void resume();

  bool audible() const { return audible_; }

  // When a sound played at `played` is heard: `played` plus the delay
  // measured at the write that carried it (the latest measurement for a
  // sound not written yet). `played` itself without a device or before the
  // first measurement.
  TimePoint audibleTime(TimePoint played) const;
  // The delay of the latest write, if there has been one.
  std::optional<TimePoint> latestDelay() const;

  // The buffer the environment asks for (KAVRIN_AUDIO_BUFFER_MS), if any.
  static std::optional<std::chrono::milliseconds> bufferFromEnvironment();

 private:
  void run();
  void noteDelay(TimePoint firstFrame, TimePoint end, TimePoint delay);

  struct WrittenPeriod {
    TimePoint firstFrame;  // the instant its first frame stands for
    TimePoint end;         // the instant after its last frame
    TimePoint delay;       // heard this much after that instant
  };

  bool audible_ = false;
  std::optional<std::chrono::milliseconds> buffer_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ToneSpan current_;
  ToneSpan previous_;
  bool stop_ = false;
  bool released_ = false;
  bool deviceOpen_ = false;
  std::unique_ptr<PcmOutput> pcm_;
  // The latest writes, oldest first: enough to look up any note a meter
  // still needs.
  static constexpr std::size_t periodsKept = 4096;
  std::deque<WrittenPeriod> written_;
  std::thread thread_;
};

}  // namespace golf
