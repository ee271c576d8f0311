// The audio output on ALSA itself, with a configuration of the test's own:
// the null device (which plays whatever it is given, at once) and a setup
// with no device at all; and the buffer the environment asks for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/audio/PcmOutput.h"
#include "platform/linux/audio/PcmOutputWriter.h"
#include "platform/linux/audio/SpeakerClock.h"
#include "support/ScratchDir.h"

namespace golf {
namespace {

using std::chrono::milliseconds;

// ALSA reads the configuration that ALSA_CONFIG_PATH names, for this test
// only (each test runs in a process of its own).
class AlsaPcm : public ::testing::Test {
 protected:
  void useConfiguration(const std::string& text) {
    const std::string path = (scratch_.path() / "asound.conf").string();
    std::ofstream(path) << text;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
  }
  void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

 private:
  ::golf::testing::ScratchDir scratch_{"alsa"};
};

TEST_F(AlsaPcm, TheNullDeviceTakesAndPlaysASoundToItsEnd) {
  useConfiguration("pcm.!default { type null }\n");
  std::string error;
  auto output = PcmOutput::open(48000, 1, &error);
  ASSERT_NE(output, nullptr) << error;
  EXPECT_EQ(output->sampleRate(), 48000u);
  EXPECT_EQ(output->channels(), 1u);
  const std::size_t period = output->periodFrames();
  EXPECT_GE(period, 1u);
  EXPECT_GE(output->bufferFrames(), PcmOutput::periodsInBuffer * period);
  // Prepared, not yet playing: room for its whole buffer.
  EXPECT_FALSE(output->running());
  EXPECT_EQ(output->roomFrames(), static_cast<long>(output->bufferFrames()));
  EXPECT_EQ(output->waitForRoom(milliseconds(1000)), 1);

  const std::vector<std::int16_t> period0(period, 1000);
  EXPECT_EQ(output->writeSome(period0.data(), period),
            static_cast<long>(period));
  EXPECT_TRUE(output->running());
  // The delay it reports: a count, never "cannot tell".
  const std::optional<long> delay = output->delayFrames();
  ASSERT_TRUE(delay.has_value());
  EXPECT_GE(*delay, 0);

  // A tenth of a second through the writer, played to its end.
  PcmOutputWriter writer(*output, monotonicSpeakerClock());
  const std::vector<std::int16_t> sound(4800, 1000);
  EXPECT_EQ(writer.write(sound.data(), sound.size()), PcmWrite::Written);
  EXPECT_TRUE(writer.drain());
  EXPECT_FALSE(output->running());
  // Stopped, it starts again with a write.
  EXPECT_EQ(output->stop(), 0);
  EXPECT_EQ(output->writeSome(period0.data(), period),
            static_cast<long>(period));
  EXPECT_EQ(output->stop(), 0);
  EXPECT_EQ(output->prepare(), 0);
}

TEST_F(AlsaPcm, WithoutADeviceNothingIsOpenedAndTheReasonIsGiven) {
  useConfiguration("");
  std::string error;
  EXPECT_EQ(PcmOutput::open(48000, 1, &error), nullptr);
  EXPECT_EQ(error, "cannot open the audio device: No such file or directory");
  // Without a place for the reason, as the speaker asks.
  EXPECT_EQ(PcmOutput::open(48000, 1, nullptr), nullptr);
}

TEST_F(AlsaPcm, ALongerBufferIsAsLongAsAskedFor) {
  useConfiguration("pcm.!default { type null }\n");
  auto output = PcmOutput::open(48000, 2, nullptr, milliseconds(200));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->channels(), 2u);
  EXPECT_GE(output->bufferFrames(), 200u * 48);
}

struct BufferCase {
  const char* value;  // nullptr: not set
  std::optional<long> milliseconds;
};

TEST(AlsaPcmEnvironment, AsksForABufferOfOneToTwoThousandMillisecondsOrNone) {
  const BufferCase cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"1", 1},
      {"200", 200},
      {"2000", 2000},
      {"2001", std::nullopt},
      {"-5", std::nullopt},
      {"200ms", std::nullopt},
      {"fast", std::nullopt},
      {"20 ", std::nullopt},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(not set)" : c.value);
    if (c.value == nullptr) {
      unsetenv("KAVRIN_AUDIO_BUFFER_MS");
    } else {
      setenv("KAVRIN_AUDIO_BUFFER_MS", c.value, 1);
    }
    const auto buffer = PcmOutput::bufferFromEnvironment();
    ASSERT_EQ(buffer.has_value(), c.milliseconds.has_value());
    if (buffer) {
      EXPECT_EQ(buffer->count(), *c.milliseconds);
    }
  }
  unsetenv("KAVRIN_AUDIO_BUFFER_MS");
}

}  // namespace
}  // namespace golf
