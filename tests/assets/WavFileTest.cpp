/*
 * Checks the WAV parser and writer against files built byte by byte in memory. The small builders
 * nest: fmtBody or samples16 makes a body, chunk puts a tag and size before it, and riff joins the
 * chunks into a file for parseWav. Because they do not use encodeWav, a mistake shared by writer
 * and parser cannot hide in most of these tests. Only the last test goes through real files, with
 * readWavFile and writeWavFile.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/Shell.h"
#include "players/WavFile.h"

namespace golf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV stores its numbers: 22050 (0x5622) becomes 22 56.
void put16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v & 0xFF));
  b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// The low half goes first, so all four bytes end up in little-endian order.
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// One chunk; `declared` overrides the size written in its header.
Bytes chunk(const std::string& tag, const Bytes& body, long declared = -1) {
  Bytes b(tag.begin(), tag.end());
  // Any negative value, like the default, means the true body size.
  put32(b, declared < 0 ? std::uint32_t(body.size()) : std::uint32_t(declared));
  b.insert(b.end(), body.begin(), body.end());
  // Chunks start at even offsets. The pad byte is not counted in the size field, and a chunk with
  // an overridden size gets none.
  if (body.size() % 2 == 1 && declared < 0) b.push_back(0);
  return b;
}

// The 16 bytes of a plain fmt body, in file order. Nothing is checked, so a test can ask for
// headers that contradict themselves.
Bytes fmtBody(unsigned format, unsigned channels, unsigned rate, unsigned bits,
              unsigned blockAlign = 0) {
  // Zero asks for the matching frame size: 2 channels of 16 bits give 4 bytes. Whole bytes only: 1
  // channel of 4 bits would give 0, so a case like that passes its own value.
  if (blockAlign == 0) blockAlign = channels * bits / 8;
  Bytes b;
  put16(b, format);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * blockAlign);
  put16(b, blockAlign);
  put16(b, bits);
  return b;
}

// The size field counts "WAVE" and the chunks, but not the 8 bytes of tag and size before them.
Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b = {'R', 'I', 'F', 'F'};
  put32(b, std::uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The cast keeps the two's complement bits: -32768 becomes 0x8000, stored as 00 80.
Bytes samples16(const std::vector<std::int16_t>& values) {
  Bytes b;
  for (std::int16_t v : values) put16(b, std::uint16_t(v));
  return b;
}

TEST(WavFile, ReadsSixteenBitMono) {
  const Bytes file = riff({chunk("fmt ", fmtBody(1, 1, 22050, 16)),
                           chunk("data", samples16({0, 1000, -32768, 32767}))});
  std::string error;
  const auto sound = parseWav(file, &error);
  // An ASSERT, not an EXPECT: it leaves the test before an empty result is dereferenced below.
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->sampleRate, 22050u);
  EXPECT_EQ(sound->channels, 1u);
  EXPECT_EQ(sound->bitsPerSample, 16u);
  EXPECT_EQ(sound->samples,
            (std::vector<std::int16_t>{0, 1000, -32768, 32767}));
  EXPECT_EQ(sound->frameCount(), 4u);
}

// The headers of the files a player may be given, from telephone quality
// to studio rates above 48 kHz: each is taken as it says.
TEST(WavFile, TakesEveryPlainHeaderAsItIs) {
  const struct {
    unsigned channels, rate, bits;
  } headers[] = {
      {1, 8000, 8},   {1, 11025, 8},  {1, 22050, 16},  {2, 44100, 16},
      {2, 48000, 16}, {2, 96000, 16}, {1, 192000, 16}, {2, 384000, 16},
  };
  for (const auto& h : headers) {
    // Three frames in each layout: 3 bytes for 8-bit mono, 12 for 16-bit stereo. The frame count
    // must come out as 3 whatever the frame size.
    const Bytes file =
        riff({chunk("fmt ", fmtBody(1, h.channels, h.rate, h.bits)),
              chunk("data", Bytes(h.channels * h.bits / 8 * 3, 0x80))});
    std::string error;
    const auto sound = parseWav(file, &error);
    ASSERT_TRUE(sound) << h.rate << " Hz: " << error;
    EXPECT_EQ(sound->sampleRate, h.rate);
    EXPECT_EQ(sound->channels, h.channels);
    EXPECT_EQ(sound->bitsPerSample, h.bits);
    EXPECT_EQ(sound->frameCount(), 3u) << h.rate << " Hz";
  }
}

TEST(WavFile, WidensEightBitStereo) {
  // 8-bit samples are unsigned around 128; frames are left, right.
  const Bytes file = riff({chunk("fmt ", fmtBody(1, 2, 11025, 8)),
                           chunk("data", Bytes{128, 255, 0, 129})});
  std::string error;
  const auto sound = parseWav(file, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->channels, 2u);
  EXPECT_EQ(sound->bitsPerSample, 8u);
  EXPECT_EQ(sound->frameCount(), 2u);
  // Each byte becomes (value - 128) * 256: 128 gives 0, 255 gives 32512, 0 gives -32768 and 129
  // gives 256.
  EXPECT_EQ(sound->samples,
            (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 256}));
}

TEST(WavFile, SkipsOtherChunksAndTheirPadding) {
  // An odd-sized chunk before fmt is padded to an even size; a trailing
  // half frame carries no sound.
  Bytes data = samples16({7, -7});
  // The data is now 5 bytes: two whole 2-byte frames and one byte over. Being odd it is padded
  // too, so the junk chunk still starts at an even offset.
  data.push_back(0x55);
  const Bytes file = riff({chunk("LIST", Bytes{'I', 'N', 'F'}),
                           chunk("fmt ", fmtBody(1, 1, 44100, 16)),
                           chunk("data", data), chunk("junk", Bytes(6, 0))});
  std::string error;
  const auto sound = parseWav(file, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->sampleRate, 44100u);
  EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{7, -7}));
}

TEST(WavFile, AcceptsExtensibleFormatWithPcmSubformat) {
  // Tag 0xFFFE says that the real format stands in the extension. The fields added below bring the
  // body from 16 to 40 bytes.
  Bytes fmt = fmtBody(0xFFFE, 1, 22050, 16);
  put16(fmt, 22);   // extension size
  put16(fmt, 16);   // valid bits
  put32(fmt, 0x4);  // channel mask
  put16(fmt, 1);    // sub-format: PCM, followed by the rest of the GUID
  // These 14 bytes are zeros, not the tail of the real PCM GUID, so the test passes only while the
  // parser does not insist on that tail.
  fmt.insert(fmt.end(), 14, 0);
  const Bytes file = riff({chunk("fmt ", fmt), chunk("data", samples16({3}))});
  std::string error;
  const auto sound = parseWav(file, &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{3}));
}

TEST(WavFile, EncodedFileHasTheCanonicalHeaderAndReadsBack) {
  const std::vector<std::int16_t> values = {1, -2, 300, -32768};
  const Bytes file = encodeWav(values, 22050, 1);
  // 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header make 44; four 16-bit samples add
  // 8.
  ASSERT_EQ(file.size(), 44u + 8u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  // Only the low two bytes of the size are put together, enough for 44, which is the 52-byte file
  // less its first 8.
  EXPECT_EQ(file[4] | file[5] << 8, 36 + 8);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  // The error pointer may be null when the caller does not want the reason.
  const auto sound = parseWav(file, nullptr);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->samples, values);
  EXPECT_EQ(sound->sampleRate, 22050u);
}

struct Damaged {
  const char* what;
  Bytes file;
  const char* message;  // a part of the reason given
};

// Each entry breaks one thing, so the reason given shows which check refused the file. In the
// wrong frame size case, for example, the header says 2 bytes where 2 channels of 16 bits need 4.
std::vector<Damaged> damagedFiles() {
  const Bytes good = riff({chunk("fmt ", fmtBody(1, 1, 22050, 16)),
                           chunk("data", samples16({1, 2, 3, 4}))});
  // The data chunk still declares 8 bytes, but only 5 are left.
  Bytes cutShort(good.begin(), good.end() - 3);
  // Of these 30 bytes 12 are the RIFF header and 8 the chunk header, which leaves 10 of the 16
  // that fmt declares.
  Bytes cutInFmt(good.begin(), good.begin() + 30);
  Bytes notRiff = good;
  notRiff[0] = 'X';
  return {
      {"empty", {}, "not a WAV file"},
      {"text",
       Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'},
       "not a WAV file"},
      {"no RIFF", notRiff, "not a WAV file"},
      {"truncated data", cutShort, "truncated: the data chunk"},
      {"truncated fmt", cutInFmt, "truncated: the fmt chunk"},
      {"missing data",
       riff({chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("LIST", Bytes(4))}),
       "no data chunk"},
      {"missing fmt", riff({chunk("data", samples16({1, 2}))}), "no fmt chunk"},
      {"short fmt", riff({chunk("fmt ", Bytes(12)), chunk("data", Bytes(4))}),
       "fmt chunk is too short"},
      {"float samples",
       riff({chunk("fmt ", fmtBody(3, 1, 22050, 32)), chunk("data", Bytes(8))}),
       "not PCM (format tag 3)"},
      {"compressed",
       riff({chunk("fmt ", fmtBody(2, 1, 22050, 4, 1)),
             chunk("data", Bytes(8))}),
       "not PCM (format tag 2)"},
      {"24-bit",
       riff({chunk("fmt ", fmtBody(1, 1, 22050, 24)), chunk("data", Bytes(6))}),
       "24-bit samples"},
      {"three channels",
       riff({chunk("fmt ", fmtBody(1, 3, 22050, 16)), chunk("data", Bytes(6))}),
       "3 channels"},
      {"wrong frame size",
       riff({chunk("fmt ", fmtBody(1, 2, 22050, 16, 2)),
             chunk("data", Bytes(8))}),
       "frame size of 2 bytes"},
      {"zero rate",
       riff({chunk("fmt ", fmtBody(1, 1, 0, 16)), chunk("data", Bytes(8))}),
       "sample rate of 0 Hz"},
  };
}

TEST(WavFile, RefusesDamagedFilesSayingWhy) {
  for (const Damaged& d : damagedFiles()) {
    // Fresh for each case, so a reason left by the one before cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(parseWav(d.file, &error)) << d.what;
    EXPECT_NE(error.find(d.message), std::string::npos)
        << d.what << ": " << error;
  }
}

TEST(WavFile, ReadingNamesTheFileAndTheReason) {
  testing::TempDir dir;
  // Shared by the reads below without being cleared, so each refusal has to replace the text of
  // the last one.
  std::string error;
  const std::string missing = (dir.path() / "gone.wav").string();
  EXPECT_FALSE(readWavFile(missing, &error));
  EXPECT_EQ(error, "cannot open " + missing + ": No such file or directory");

  EXPECT_FALSE(readWavFile(dir.path().string(), &error));
  // A directory exists, so it must be refused for what it is and not as a missing file.
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;

  const auto text = dir.path() / "golf.wav";
  testing::writeFile(text, "not a sound\r\n");
  EXPECT_FALSE(readWavFile(text.string(), &error));
  // Compared whole: the path comes first, then the same reason that parseWav gives for bytes in
  // memory.
  EXPECT_EQ(error, text.string() + ": not a WAV file (no RIFF WAVE header)");

  const auto good = dir.path() / "good.wav";
  std::string writeError;
  ASSERT_TRUE(writeWavFile(good.string(), {5, -5, 5}, 8000, 1, &writeError))
      << writeError;
  const auto sound = readWavFile(good.string(), &error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{5, -5, 5}));
  EXPECT_EQ(sound->sampleRate, 8000u);
}

}  // namespace
}  // namespace golf
