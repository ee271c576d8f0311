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
// An audio server may take what is written in blocks of its own period,
// up to hundreds of milliseconds long: the speaker still writes a few
// milliseconds at a time, keeping the device no fuller than those blocks
// need, and opens the device again with a longer period when the writer
// finds its period too short for them. A server that stalls for a moment
// is ridden out: what the device held is heard when it resumes, what was
// due meanwhile is not written late (the speaker goes on with what is due
// now), and the instants the device then reports are the ones the notes it
// held are heard at.
//
// A device that is lost while playing (an audio server gone, a headset
// unplugged) changes nothing but the sound: the speaker goes on silently,
// as without a device, closes the lost one off its time-critical path, and
// tries to open it again about once a second and at the start of each run
// of tones. Once it is back, the next tones are heard, their delay measured
// afresh. When nothing sounds any more, the stream is stopped once the last
// sound has been heard, so that a game waiting for a key costs nothing; the
// next tone starts it again.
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
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/audio/PcmOutputWriter.h"
#include "platform/linux/audio/SpeakerClock.h"
#include "platform/linux/audio/SquareWave.h"

namespace golf {

class PcmOutput;

// Opens the output the speaker plays into, with periods of about
// `periodFrames`; nothing when there is none.
using PcmOpener =
    std::function<std::unique_ptr<PcmOutput>(std::size_t periodFrames)>;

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
  // measured for the write that carried it, as the device last reported it
  // while it held that write (the latest measurement for a sound not
  // written yet). A sound that was never written (it was due while the
  // device stalled) takes the instant the next sound written is heard.
  // `played` itself without a device, before the first measurement, and
  // while the device is lost.
  TimePoint audibleTime(TimePoint played) const;
  // The delay of the latest write, if there has been one since the device
  // was (last) opened.
  std::optional<TimePoint> latestDelay() const;

  // The audio loop: returns once stopAudio() has been called.
  void run();
  void stopAudio();

  // A silence this long before a tone starts a new run of tones.
  static constexpr std::chrono::milliseconds runOfTonesAfter{100};
  // A lost device is tried again this often.
  static constexpr std::chrono::seconds reopenEvery{1};
  // Rendered and written this many frames at a time, whatever the device's
  // period: a tone starts within them.
  static constexpr std::size_t chunkFrames = 128;

 private:
  // The loop's steps. Keeps the device: closes it while it is released,
  // opens it again when it is not, and while it is lost tries to open it
  // when that is due; returns with it open, or false once the loop is to
  // stop.
  bool holdDevice();
  bool openDevice();
  void deviceLost();
  // Opens the device again with the longer period the writer asks for.
  void refitDevice(std::size_t periodFrames);
  // How late a period may be written before the clock is set anew.
  TimePoint catchUp() const;
  // Closes a device on a thread of its own: a close can take long.
  void closeOff(std::unique_ptr<PcmOutput> pcm);
  // Sleeps until the next period's instants have passed; returns the
  // instant of its first frame, the audio clock set anew when it has
  // drifted from the monotonic clock.
  TimePoint waitForPeriod();
  // Renders the period from `firstFrame` and writes it.
  PcmWrite renderAndWrite(TimePoint firstFrame);
  // Notes when the period just written is heard.
  void noteWriteDelay(TimePoint firstFrame);
  // Waits while nothing sounds and nothing is due, stopping the stream once
  // what was written has been heard.
  void waitWhileIdle();
  void startThread();

  struct WrittenPeriod {
    TimePoint firstFrame;  // the instant its first frame stands for
    TimePoint end;         // the instant after its last frame
    TimePoint delay;       // heard this much after that instant
    // Where it lies in the device's stream (which start of it, the
    // position of its first frame), to be timed again while still held.
    unsigned stream;
    std::uint64_t streamStart;
  };

  PcmOpener open_;
  SpeakerClock* clock_;
  bool audible_ = false;
  std::optional<std::chrono::milliseconds> buffer_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ToneSpan current_;
  ToneSpan previous_;
  // Counts the runs of tones started, so that a lost device is tried again
  // at the start of each.
  unsigned runsOfTones_ = 0;
  bool stop_ = false;
  bool released_ = false;
  bool deviceOpen_ = false;
  // The audio loop's own: the device and its writer, whether its stream is
  // stopped (idle), when the last frame written is heard, when a lost
  // device is tried again, the period being rendered, the wave's phase and
  // the instant of the next frame on the audio clock.
  std::unique_ptr<PcmOutput> pcm_;
  std::unique_ptr<PcmOutputWriter> writer_;
  bool streamStopped_ = false;
  // The device's period: short at first, longer once a device was found
  // to need it.
  std::size_t devicePeriod_;
  TimePoint heardEnd_{0};
  TimePoint nextOpen_{0};
  bool openNow_ = false;
  unsigned runsAtLastOpen_ = 0;
  std::vector<std::int16_t> period_;
  std::unique_ptr<SquareWave> wave_;
  TimePoint nextFrame_{0};
  // The latest writes, oldest first: enough to look up any note a meter
  // still needs.
  static constexpr std::size_t periodsKept = 4096;
  std::deque<WrittenPeriod> written_;
  std::thread closer_;
  std::thread thread_;
};

}  // namespace golf
