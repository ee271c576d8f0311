// The project's audio output on Linux: 16-bit PCM through ALSA, by default
// with a small buffer. Used by the speaker (square waves) and by the
// sound-player program (WAV files).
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

  // Opens the default playback device. Nothing (and the reason in `error`)
  // when no audio device can be opened. With a `bufferLength`, the device's
  // buffer is about that long and is kept filled: whenever the device
  // starts (or starts again after running dry), silence fills it up first,
  // so everything written is heard that much later.
  static std::unique_ptr<PcmOutput> open(
      unsigned sampleRate, unsigned channels, std::string* error,
      std::optional<std::chrono::milliseconds> bufferLength = std::nullopt);

  virtual unsigned sampleRate() const = 0;
  virtual unsigned channels() const = 0;
  // Frames per period: the unit in which the device asks for data.
  virtual std::size_t periodFrames() const = 0;
  // Blocks until the frames are queued; false when the device failed.
  virtual bool write(const std::int16_t* frames, std::size_t frameCount) = 0;
  // Blocks until everything queued has been played.
  virtual void drain() = 0;
  // The frames the device holds that are yet to be heard, as it reports
  // them now (through an audio server this includes the server's and the
  // link's delay). Nothing when it cannot tell.
  virtual std::optional<long> delayFrames() = 0;
};

}  // namespace golf
