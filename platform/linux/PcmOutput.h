// The project's audio output on Linux: 16-bit mono PCM through ALSA with a
// small buffer. Used by the speaker (square waves) and by the sound-player
// program (WAV files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace golf {

class PcmOutput {
 public:
  virtual ~PcmOutput() = default;

  // Opens the default playback device. Nothing (and the reason in `error`)
  // when no audio device can be opened.
  static std::unique_ptr<PcmOutput> open(unsigned sampleRate, unsigned channels,
                                         std::string* error);

  virtual unsigned sampleRate() const = 0;
  virtual unsigned channels() const = 0;
  // Frames per period: the unit in which the device asks for data.
  virtual std::size_t periodFrames() const = 0;
  // Blocks until the frames are queued; false when the device failed.
  virtual bool write(const std::int16_t* frames, std::size_t frameCount) = 0;
  // Blocks until everything queued has been played.
  virtual void drain() = 0;
};

}  // namespace golf
