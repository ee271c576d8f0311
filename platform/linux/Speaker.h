// The PC speaker as square waves on the audio output. The caller keeps the
// time (each tone comes with the instant it ends); an audio thread turns
// the current tone into samples, continuing the wave's phase from one tone
// to the next so back-to-back notes join without a click, and plays
// silence otherwise. Without an audio device the speaker is silent and
// nothing else changes: the tones keep exactly the same timing.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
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

 private:
  void run();

  bool audible_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  ToneSpan current_;
  ToneSpan previous_;
  bool stop_ = false;
  bool released_ = false;
  bool deviceOpen_ = false;
  std::unique_ptr<PcmOutput> pcm_;
  std::thread thread_;
};

}  // namespace golf
