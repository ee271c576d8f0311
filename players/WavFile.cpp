/*
 * Turns the bytes of a RIFF WAVE file into interleaved signed 16-bit samples, and turns such
 * samples back into a file. Reading runs from readWavFile, which loads the content, to parseWav,
 * which walks the chunks and notes where format and sound lie. Only then does readFormat check the
 * format, and readSamples follows because it divides by the width and channel count stored there.
 * Writing builds the whole file in memory before the target is opened.
 */
#include "players/WavFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/linux/files/RegularFile.h"

namespace golf {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Built byte by byte, so the host's byte order and alignment don't matter: 0x44 0xAC gives 0xAC44,
// or 44100. The caller must know that both bytes lie inside the span; the indexing doesn't check.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run
  // into the sign bit.
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) |
         (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24);
}

bool tagIs(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(std::uint8_t((v >> shift) & 0xFF));
  }
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}

// The constant false lets a bool function report and leave in one statement; functions returning
// an optional ignore it. With a null `error` the message is dropped.
bool fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// Checks the "fmt " chunk and takes rate, channels and sample width from it.
bool readFormat(std::span<const std::uint8_t> fmt, WavSound* sound,
                std::string* error) {
  if (fmt.size() < 16) {
    return fail(error, "the fmt chunk is too short (" +
                           std::to_string(fmt.size()) + " bytes)");
  }
  std::uint16_t format = le16(fmt, 0);
  if (format == kFormatExtensible) {
    // The sub-format GUID begins with the plain format tag.
    if (fmt.size() < 40) {
      return fail(error, "the extensible fmt chunk is too short");
    }
    // The GUID fills bytes 24 to 39, hence the 40 bytes required above.
    format = le16(fmt, 24);
  }
  if (format != kFormatPcm) {
    return fail(error, "not PCM (format tag " + std::to_string(format) +
                           "); only plain PCM can be played");
  }
  const unsigned channels = le16(fmt, 2);
  const unsigned rate = le32(fmt, 4);
  const unsigned blockAlign = le16(fmt, 12);
  const unsigned bits = le16(fmt, 14);
  if (channels != 1 && channels != 2) {
    return fail(error, std::to_string(channels) +
                           " channels; only mono and stereo can be played");
  }
  if (bits != 8 && bits != 16) {
    return fail(error, std::to_string(bits) +
                           "-bit samples; only 8 and 16 bits can be played");
  }
  // The lower bound also keeps out zero, by which the player's resampling would divide.
  if (rate < 1000 || rate > 384000) {
    return fail(
        error, "an implausible sample rate of " + std::to_string(rate) + " Hz");
  }
  // 16-bit stereo must give 2 * 16 / 8 = 4. readSamples works out the frame size from channels and
  // bits, so samples stored in wider containers would be misread.
  if (blockAlign != channels * bits / 8) {
    return fail(error, "a frame size of " + std::to_string(blockAlign) +
                           " bytes that does not fit " +
                           std::to_string(channels) + " channel(s) of " +
                           std::to_string(bits) + " bits");
  }
  // Stored only after every check, so a refused format leaves the sound as it was.
  sound->sampleRate = rate;
  sound->channels = channels;
  sound->bitsPerSample = bits;
  return true;
}

// Needs a format readFormat has accepted, or the frame size could be zero. Ten bytes of 16-bit
// stereo make 10 / 4 = 2 frames, so 4 samples.
void readSamples(std::span<const std::uint8_t> data, WavSound* sound) {
  const std::size_t frameBytes = sound->channels * sound->bitsPerSample / 8;
  // A trailing partial frame carries no sound and is left out.
  const std::size_t count = data.size() / frameBytes * sound->channels;
  sound->samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (sound->bitsPerSample == 8) {
      // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      sound->samples[i] = std::int16_t((int(data[i]) - 128) * 256);
    } else {
      sound->samples[i] = std::int16_t(le16(data, 2 * i));
    }
  }
}

}  // namespace

std::optional<WavSound> parseWav(std::span<const std::uint8_t> bytes,
                                 std::string* error) {
  // The size in bytes 4 to 7 is not consulted; the walk below goes by the bytes really present.
  if (bytes.size() < 12 || !tagIs(bytes, 0, "RIFF") ||
      !tagIs(bytes, 8, "WAVE")) {
    fail(error, "not a WAV file (no RIFF WAVE header)");
    return std::nullopt;
  }
  std::span<const std::uint8_t> fmt;
  std::span<const std::uint8_t> data;
  bool haveFmt = false;
  bool haveData = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::size_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps this from going below zero.
    const std::size_t left = bytes.size() - body;
    const bool isFmt = tagIs(bytes, at, "fmt ");
    const bool isData = tagIs(bytes, at, "data");
    if (size > left) {
      if (isFmt || isData) {
        fail(error, std::string("truncated: the ") + (isFmt ? "fmt" : "data") +
                        " chunk announces " + std::to_string(size) +
                        " bytes but only " + std::to_string(left) +
                        " are there");
        return std::nullopt;
      }
      break;  // a cut-off chunk of no interest ends the walk
    }
    // The first chunk of each kind counts and later ones are skipped. Both are only noted here, so
    // they may come in either order.
    if (isFmt && !haveFmt) {
      fmt = bytes.subspan(body, size);
      haveFmt = true;
    } else if (isData && !haveData) {
      data = bytes.subspan(body, size);
      haveData = true;
    }
    // A 5-byte chunk at 12 has its body at 20 and the next header at 26.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFmt) {
    fail(error, "no fmt chunk: the sound format is unknown");
    return std::nullopt;
  }
  WavSound sound;
  if (!readFormat(fmt, &sound, error)) return std::nullopt;
  if (!haveData) {
    fail(error, "no data chunk: the file holds no sound");
    return std::nullopt;
  }
  readSamples(data, &sound);
  return sound;
}

std::optional<WavSound> readWavFile(const std::string& path,
                                    std::string* error) {
  const RegularFileRead read = readRegularFile(path, longestWavFile);
  switch (read.outcome) {
    case RegularFileRead::Outcome::Read:
      break;
    case RegularFileRead::Outcome::CannotOpen:
      fail(error, "cannot open " + path + ": " + read.reason());
      return std::nullopt;
    default:
      fail(error, "cannot read " + path + ": " +
                      (read.directory ? "it is a directory" : read.reason()));
      return std::nullopt;
  }
  const auto* bytes =
      reinterpret_cast<const std::uint8_t*>(read.content.data());
  // Collected locally so that the path can be put in front of it.
  std::string reason;
  auto sound = parseWav({bytes, read.content.size()}, &reason);
  if (!sound) fail(error, path + ": " + reason);
  return sound;
}

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples,
                                    unsigned sampleRate, unsigned channels) {
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // Counts everything after this field: the 44-byte header less its first 8 bytes, plus the
  // samples.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, kFormatPcm);
  put16(out, std::uint16_t(channels));
  put32(out, sampleRate);
  put32(out, sampleRate * channels * 2);
  put16(out, std::uint16_t(channels * 2));
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (std::int16_t s : samples) put16(out, std::uint16_t(s));
  return out;
}

bool writeWavFile(const std::string& path,
                  const std::vector<std::int16_t>& samples, unsigned sampleRate,
                  unsigned channels, std::string* error) {
  const std::vector<std::uint8_t> bytes =
      encodeWav(samples, sampleRate, channels);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late write failure still shows in the stream state tested
    // below.
    out.close();
  }
  if (!out) {
    return fail(error, "cannot write " + path + ": " + std::strerror(errno));
  }
  return true;
}

}  // namespace golf
