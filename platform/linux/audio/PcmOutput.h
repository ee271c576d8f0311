// The project's audio output on Linux: 16-bit PCM through ALSA, by default
// with a small buffer. Used by the speaker (square waves) and by the
// sound-player program (WAV files), both through PcmOutputWriter, which
// turns what the device does (full, run dry, suspended, gone) into waits,
// recoveries and a verdict.
//
// The device is opened non-blocking: no call waits longer than it is told
// to, whatever the device (or an audio server that has gone away) does.
//
// An audio server takes what is written in blocks of its own period (its
// quantum), which may be far longer than the period asked for here; the
// buffer is made several periods long so that a block fits in it, and a
// writer that finds the device taking more at once than that asks for a
// longer period (PcmOutputWriter::periodToFit).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace golf {

class PcmOutput {
 public:
  virtual ~PcmOutput() = default;

  // The period asked for unless told otherwise: a few milliseconds.
  static constexpr std::size_t defaultPeriodFrames = 128;
  // The buffer holds this many periods at least.
  static constexpr std::size_t periodsInBuffer = 8;

  // Opens the default playback device with periods of about
  // `periodFrames`. Nothing (and the reason in `error`) when no audio
  // device can be opened. With a `bufferLength`, the device's buffer is at
  // least that long.
  static std::unique_ptr<PcmOutput> open(
      unsigned sampleRate, unsigned channels, std::string* error,
      std::optional<std::chrono::milliseconds> bufferLength = std::nullopt,
      std::size_t periodFrames = defaultPeriodFrames);

  // The buffer the environment asks for (KAVRIN_AUDIO_BUFFER_MS, 1 to 2000
  // ms), if any.
  static std::optional<std::chrono::milliseconds> bufferFromEnvironment();

  virtual unsigned sampleRate() const = 0;
  virtual unsigned channels() const = 0;
  // Frames per period: the unit in which the device asks for data.
  virtual std::size_t periodFrames() const = 0;
  virtual std::size_t bufferFrames() const = 0;

  // What the device says, as ALSA says it: a count, or a negative error
  // number (-EAGAIN: not now; -EPIPE: run dry; -ESTRPIPE: suspended; any
  // other: failed).
  //
  // Queues what the device takes of the frames now, without waiting.
  virtual long writeSome(const std::int16_t* frames, std::size_t count) = 0;
  // The frames the device has room for now: a count, or an error as
  // writeSome gives it.
  virtual long roomFrames() = 0;
  // Waits until the device has room for a period, at most `timeout`: 1
  // ready, 0 timed out, or an error.
  virtual int waitForRoom(std::chrono::milliseconds timeout) = 0;
  // After a run dry: ready to start again.
  virtual int prepare() = 0;
  // After a suspend: -EAGAIN while the device is still waking.
  virtual int resume() = 0;
  // Drops what it holds and stops, ready to start again with a write.
  virtual int stop() = 0;
  // Starts playing what it holds to its end: 0 done, -EAGAIN under way,
  // or an error. Under way, drainProgress() tells: 1 still draining, 0
  // done, or the error it failed with.
  virtual int drain() = 0;
  virtual int drainProgress() = 0;
  // Playing (not stopped, not run dry).
  virtual bool running() = 0;
  // The frames the device holds that are yet to be heard, as it reports
  // them now (through an audio server this includes the server's and the
  // link's delay). Nothing when it cannot tell.
  virtual std::optional<long> delayFrames() = 0;
};

}  // namespace golf
