// Reading and writing plain PCM WAV files: a RIFF "WAVE" file with a "fmt "
// chunk (integer PCM, 8 or 16 bits, mono or stereo) and a "data" chunk.
// Anything else is refused with a message that says what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace golf {

struct WavSound {
  unsigned sampleRate = 0;
  unsigned channels = 0;       // 1 or 2
  unsigned bitsPerSample = 0;  // as stored in the file: 8 or 16
  // The frames as signed 16-bit samples, channels interleaved; 8-bit files
  // are widened.
  std::vector<std::int16_t> samples;

  std::size_t frameCount() const {
    return channels == 0 ? 0 : samples.size() / channels;
  }
  double seconds() const {
    return sampleRate == 0 ? 0.0 : double(frameCount()) / sampleRate;
  }
};

// Parses the bytes of a whole file. Nothing, and the reason in `error`, when
// they are not a PCM WAV file this reader can play.
std::optional<WavSound> parseWav(std::span<const std::uint8_t> bytes,
                                 std::string* error);

// The largest file the player reads: minutes of CD-quality stereo, far
// more than any sample of the games.
inline constexpr std::size_t longestWavFile = 64 * 1024 * 1024;

// Reads and parses a file; a file that cannot be read is reported with the
// system's reason. A pipe, a device or a directory is refused without
// waiting on it, and a file larger than longestWavFile without reading it.
std::optional<WavSound> readWavFile(const std::string& path,
                                    std::string* error);

// The canonical 44-byte-header file of 16-bit samples (interleaved).
std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples,
                                    unsigned sampleRate, unsigned channels);

// Writes `encodeWav` to a file; false and the reason in `error` on failure.
bool writeWavFile(const std::string& path,
                  const std::vector<std::int16_t>& samples, unsigned sampleRate,
                  unsigned channels, std::string* error);

}  // namespace golf
