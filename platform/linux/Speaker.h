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
//
// The output and the clock are given to it: the game's speaker plays
// through ALSA on the monotonic clock on a thread of its own; the tests run
// the same audio loop on a virtual clock into a fake output.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/SpeakerClock.h"
#include "platform/linux/SquareWave.h"

namespace golf {

class PcmOutput;

// Opens the output the speaker plays into; nothing when there is none.
using PcmOpener = std::function<std::unique_ptr<PcmOutput>()>;

class Speaker {
 public:
  // `useAudio` false: silent from the start, no device is opened.
  // Otherwise ALSA's default device, on the monotonic clock, played by a
  // thread of the speaker's own.
  explicit Speaker(bool useAudio);
  // Plays into what `open` opens, on `clock`, as if asked for a buffer of
  // `buffer`. No thread is started: the caller runs the audio loop (run())
  // until stopAudio().
  Speaker(PcmOpener open, SpeakerClock& clock,
          std::optional<std::chrono::milliseconds> buffer);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Sounds `frequencyHz` (0: silence) from `startedAt` until `endsAt`.
  void start(int frequencyHz, TimePoint startedAt, TimePoint endsAt);

  // Lets another program (a sound player) have the device until resume():
  // returns once it is closed. requestRelease() only asks for it.
  void release();
  void requestRelease();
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

  // The audio loop: returns once stopAudio() has been called.
  void run();
  void stopAudio();

 private:
  // The loop's steps. Closes the device while it is released and opens it
  // again when it is not; false once the loop is to stop.
  bool holdDevice();
  // Sleeps until the next period's instants have passed; returns the
  // instant of its first frame, the audio clock set anew when it has
  // drifted from the monotonic clock.
  TimePoint waitForPeriod();
  // Renders the period from `firstFrame` and writes it; false when the
  // device failed.
  bool renderAndWrite(TimePoint firstFrame);
  void deviceFailed();
  // Notes when the period just written is heard.
  void noteWriteDelay(TimePoint firstFrame);
  // Waits while nothing sounds and nothing is due.
  void waitWhileIdle();
  void noteDelay(TimePoint firstFrame, TimePoint end, TimePoint delay);
  void startThread();

  struct WrittenPeriod {
    TimePoint firstFrame;  // the instant its first frame stands for
    TimePoint end;         // the instant after its last frame
    TimePoint delay;       // heard this much after that instant
  };

  PcmOpener open_;
  SpeakerClock* clock_;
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
  // The audio loop's own: the period being rendered, the wave's phase and
  // the instant of the next frame on the audio clock.
  std::vector<std::int16_t> period_;
  std::unique_ptr<SquareWave> wave_;
  TimePoint nextFrame_{0};
  // The latest writes, oldest first: enough to look up any note a meter
  // still needs.
  static constexpr std::size_t periodsKept = 4096;
  std::deque<WrittenPeriod> written_;
  std::thread thread_;
};

}  // namespace golf
