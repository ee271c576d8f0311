// The sound player as the games run it: "wplay /q golf.wav > nul" in the
// game directory, under any of its three names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/Shell.h"
#include "players/WavFile.h"

namespace golf {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::runShell;

// The three names with the options the player choice gives each.
struct Name {
  const char* program;
  const char* options;
};
constexpr Name kNames[] = {
    {"wplay", "/q"}, {"plany", ""}, {"nusound", "/v:10"}};

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile("silence.conf", "");  // an audio setup with no device at all
    writeFile("null.conf", "pcm.!default { type null }\n");  // a black hole
    std::vector<std::int16_t> beep;
    for (int i = 0; i < 2205; ++i) beep.push_back(i % 50 < 25 ? 8000 : -8000);
    ASSERT_TRUE(writeWavFile((dir_.path() / "beep.wav").string(), beep, 22050,
                             1, nullptr));
    // The same tenth of a second recorded in stereo at a studio's rate.
    std::vector<std::int16_t> studio;
    for (int i = 0; i < 9600 * 2; ++i)
      studio.push_back(beep[i / 2 * 2205 / 9600]);
    ASSERT_TRUE(writeWavFile((dir_.path() / "studio.wav").string(), studio,
                             96000, 2, nullptr));
  }
  void writeFile(const std::string& name, const std::string& bytes) {
    testing::writeFile(dir_.path() / name, bytes);
  }
  // Runs the player in the test's directory, with ALSA set up by `alsa`
  // (a file there) or as the machine has it when empty.
  testing::Outcome play(const Name& name, const std::string& arguments,
                        const std::string& alsa = "") {
    std::string line = "cd " + quoted(dir_.path().string()) + " && ";
    if (!alsa.empty()) {
      line += "ALSA_CONFIG_PATH=" + quoted((dir_.path() / alsa).string()) + " ";
    }
    return runShell(line + quoted(testing::binDir() + "/" + name.program) +
                    " " + name.options + " " + arguments);
  }
  testing::TempDir dir_;
};

TEST_F(Player, TheThreeNamesAreOneProgram) {
  for (const char* alias : {"plany", "nusound"}) {
    EXPECT_EQ(fs::read_symlink(fs::path(testing::binDir()) / alias), "wplay")
        << alias;
  }
}

TEST_F(Player, MissingFileIsReportedBeforeAnyAudioIsOpened) {
  for (const Name& name : kNames) {
    // Even with a working device the file is looked at first.
    const auto run = play(name, "golf.wav", "null.conf");
    EXPECT_EQ(run.status, 1) << name.program;
    EXPECT_EQ(run.out, "") << name.program;
    EXPECT_EQ(run.err,
              std::string(name.program) +
                  ": cannot open golf.wav: No such file or directory\n");
  }
}

TEST_F(Player, RefusesWhatIsNotPcmWav) {
  writeFile("text.wav", "plany\r\n");
  std::vector<std::uint8_t> floatWav = encodeWav({0, 0}, 22050, 1);
  floatWav[20] = 3;  // format tag: floating point
  testing::writeFile(dir_.path() / "float.wav",
                     std::string(floatWav.begin(), floatWav.end()));
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"text.wav", "text.wav: not a WAV file (no RIFF WAVE header)"},
      {"float.wav",
       "float.wav: not PCM (format tag 3); only plain PCM can be played"},
  };
  for (const Name& name : kNames) {
    for (const auto& c : cases) {
      const auto run = play(name, c.file, "null.conf");
      EXPECT_EQ(run.status, 1) << name.program << " " << c.file;
      EXPECT_EQ(run.err, std::string(name.program) + ": " + c.reason + "\n");
    }
  }
}

// What cannot be a sample is refused at once, named, before any audio is
// opened: a pipe no one writes to, a device that never ends, a directory
// and a file larger than any sample (sparse: it takes no room on the disk),
// each under a time and memory bound that a read of it would break.
TEST_F(Player, RefusesWhatIsNotASampleFileWithoutReadingIt) {
  const std::string at = quoted(dir_.path().string());
  const struct {
    const char* make;
    const char* reason;
  } cases[] = {
      {"mkfifo odd.wav", "cannot read odd.wav: not a regular file"},
      {"ln -s /dev/zero odd.wav", "cannot read odd.wav: not a regular file"},
      {"mkdir odd.wav", "cannot read odd.wav: it is a directory"},
      {"truncate -s 64M odd.wav && truncate -s +1 odd.wav",
       "cannot read odd.wav: larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(runShell("cd " + at + " && rm -rf odd.wav && " + c.make).status,
              0)
        << c.make;
    const auto run = runShell(
        "cd " + at + " && ulimit -v 1048576 && ALSA_CONFIG_PATH=null.conf " +
        "timeout 5 " + quoted(testing::binDir() + "/wplay") + " /q odd.wav");
    EXPECT_EQ(run.status, 1) << c.make;
    EXPECT_EQ(run.err, std::string("wplay: ") + c.reason + "\n") << c.make;
  }
}

TEST_F(Player, WantsExactlyOneFile) {
  for (const char* arguments : {"", "-x /y", "beep.wav beep.wav"}) {
    const auto run = play(kNames[0], arguments, "null.conf");
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, "wplay: usage: wplay [options] file.wav\n");
  }
}

TEST_F(Player, WithoutAudioDeviceSaysSoAndFails) {
  for (const Name& name : kNames) {
    const auto run = play(name, "beep.wav", "silence.conf");
    EXPECT_EQ(run.status, 3) << name.program;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string(name.program) + ": no audio output: "),
              std::string::npos)
        << run.err;
  }
}

TEST_F(Player, OnThisMachineWithoutSoundCardItFails) {
  if (fs::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
  const auto run = play(kNames[0], "beep.wav");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("wplay: no audio output: "), std::string::npos)
      << run.err;
}

TEST_F(Player, PlaysToTheEndAndExitsZero) {
  // The absolute name of a file is a file, not an option.
  const std::string absolute = quoted((dir_.path() / "beep.wav").string());
  for (const Name& name : kNames) {
    for (const std::string& file :
         {std::string("beep.wav"), absolute, std::string("studio.wav")}) {
      const auto run = play(name, file, "null.conf");
      EXPECT_EQ(run.status, 0) << name.program << " " << file << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST_F(Player, ProbeOnlyOpensTheDevice) {
  // A device that takes anything: nothing is said, nothing is played.
  const auto opened = play(kNames[0], "--probe", "null.conf");
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(opened.out, "");
  EXPECT_EQ(opened.err, "");
  // No device: the one line is ALSA's reason, for the launcher to show.
  const auto none = play(kNames[0], "--probe", "silence.conf");
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.out,
            "cannot open the audio device: No such file or directory\n");
  EXPECT_EQ(none.err, "");
}

TEST_F(Player, ProbeFindsTheDeviceOfARunningSoundServer) {
  // ALSA's default device goes to a PipeWire server: one of its own here,
  // whose only device is a null sink.
  const std::string withServer =
      quoted(testing::sourceDir() + "/tests/support/with-pipewire.sh") + " ";
  const auto run = runShell("env -u ALSA_CONFIG_PATH " + withServer +
                            quoted(testing::binDir() + "/wplay") + " --probe");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  // And a sample plays through it to its end.
  const auto played = runShell(
      "cd " + quoted(dir_.path().string()) + " && env -u ALSA_CONFIG_PATH " +
      withServer + quoted(testing::binDir() + "/wplay") + " /q beep.wav");
  EXPECT_EQ(played.status, 0) << played.err;
}

}  // namespace
}  // namespace golf
