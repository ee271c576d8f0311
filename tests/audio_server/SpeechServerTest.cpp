// The spoken game against the real speech server: a private
// speech-dispatcher (its own socket, settings and log under the temporary
// directory) whose espeak-ng voice plays into the private audio server
// this suite runs in. The game's words reach the voice and are played, and
// a meter's beginning cancels them; the game's first words cut short a
// notice the launcher said. The server ends with the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/Core.h"
#include "core/MeterSteps.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

extern char** environ;

namespace golf::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// speech-dispatcher on a socket of its own, speaking with espeak-ng
// through ALSA (which goes to the private audio server).
class PrivateSpeechServer {
 public:
  explicit PrivateSpeechServer(const fs::path& dir)
      : socket_(dir / "speechd.sock"), log_(dir / "log") {
    fs::create_directories(dir / "conf" / "modules");
    fs::create_directories(log_);
    std::ofstream(dir / "conf" / "speechd.conf")
        << "LogLevel 5\n"
           "AudioOutputMethod \"alsa\"\n"
           "DefaultModule espeak-ng\n"
           "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n";
    fs::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf",
                  dir / "conf" / "modules" / "espeak-ng.conf");
    const std::string conf = (dir / "conf").string();
    const std::string socket = socket_.string();
    const std::string log = log_.string();
    const char* argv[] = {"speech-dispatcher",
                          "-s",
                          "-t",
                          "0",
                          "-c",
                          "unix_socket",
                          "-S",
                          socket.c_str(),
                          "-C",
                          conf.c_str(),
                          "-L",
                          log.c_str(),
                          nullptr};
    // Its own chatter goes to a file beside its log, not into the test's.
    const std::string out = (dir / "server.out").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (posix_spawnp(&pid_, "speech-dispatcher", &files, nullptr,
                     const_cast<char* const*>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&files);
  }
  ~PrivateSpeechServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PrivateSpeechServer(const PrivateSpeechServer&) = delete;
  PrivateSpeechServer& operator=(const PrivateSpeechServer&) = delete;

  bool started() const { return pid_ > 0; }
  bool ready() const {
    for (int i = 0; i < 200 && !fs::exists(socket_); ++i) {
      std::this_thread::sleep_for(25ms);
    }
    return fs::exists(socket_);
  }
  std::string address() const { return "unix_socket:" + socket_.string(); }
  std::string log() const { return readAll(log_ / "speech-dispatcher.log"); }
  // Until the server's log holds `text`.
  bool logged(const std::string& text) const {
    for (int i = 0; i < 400; ++i) {
      if (log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(25ms);
    }
    return false;
  }

 private:
  fs::path socket_, log_;
  pid_t pid_ = -1;
};

bool installed(const char* program) {
  const std::string line = std::string("command -v ") + program + " >/dev/null";
  return std::system(line.c_str()) == 0;
}

// A private server for each test, at the address the game and spd-say
// take from the environment while the test runs.
class SpeechServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!installed("speech-dispatcher") || !installed("spd-say") ||
        !fs::exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng")) {
      GTEST_SKIP() << "speech-dispatcher with espeak-ng is not installed";
    }
    dir_.emplace("speechd");
    server_.emplace(dir_->path());
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(server_->ready()) << server_->log();
    setenv("SPEECHD_ADDRESS", server_->address().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SPEECHD_ADDRESS");
    server_.reset();
  }
  // A game's platform without a terminal, saying its words as `client`.
  static LinuxPlatformOptions speaking(const char* client) {
    LinuxPlatformOptions options;
    options.terminal = false;
    options.speak = true;
    options.speechClient = client;
    return options;
  }
  std::optional<ScratchDir> dir_;
  std::optional<PrivateSpeechServer> server_;
};

TEST_F(SpeechServer,
       TheGamesWordsAreSpokenIntoTheAudioServerAndAMeterCancelsThem) {
  PrivateSpeechServer& server = *server_;
  LinuxPlatform platform(speaking("tolvek"));
  Core core(platform);
  platform.speak(Utterance{SpeechKind::Screen,
                           {"Enter the number of feet away from the hole",
                            "or enter 0 for a random placement"}});
  EXPECT_TRUE(server.logged("or enter 0 for a random placement"))
      << server.log();
  EXPECT_TRUE(server.logged("Sent to audio")) << server.log();

  // A long text, cut short by the meter's beginning.
  platform.speak(Utterance{
      SpeechKind::Screen,
      {"You're On The Green 40 feet From The Pin",
       "Strike Space Bar To Putt press any key when you are ready to putt"}});
  EXPECT_TRUE(server.logged("ready to putt")) << server.log();
  playMeterCues(core);
  EXPECT_TRUE(server.logged("CANCEL")) << server.log();
}

// The launcher says its notices with spd-say at its own priority (text),
// so that the key that starts the game, whose words have the game's
// (message), ends the notice: the server stops it for them and does not
// take it up again after them.
TEST_F(SpeechServer, TheGamesFirstWordsCutTheLaunchersNoticeShort) {
  PrivateSpeechServer& server = *server_;
  // As the launcher says it: long enough to be still speaking.
  std::string notice = "No sound device could be opened.";
  for (int i = 0; i < 6; ++i) {
    notice += " The swing and putt meters are heard, not seen.";
  }
  const auto said = runProgram({"spd-say", "--", notice});
  ASSERT_EQ(said.status, 0) << said.output;
  const std::string sent = "Command sent to output module: |<speak>";
  EXPECT_TRUE(server.logged(sent + "No sound device")) << server.log();

  LinuxPlatform platform(speaking("kavrin"));
  platform.speak(Utterance{SpeechKind::Screen, {"kavrin"}});
  ASSERT_TRUE(server.logged(sent + "kavrin")) << server.log();
  // Once the game's word has been said, the notice is not taken up again.
  const std::size_t game = server.log().find(sent + "kavrin");
  for (int i = 0; i < 400; ++i) {
    if (server.log().find("702 END", game) != std::string::npos) break;
    std::this_thread::sleep_for(25ms);
  }
  std::this_thread::sleep_for(500ms);
  const std::string log = server.log();
  ASSERT_NE(log.find("702 END", game), std::string::npos) << log;
  const std::size_t first = log.find(sent + "No sound device");
  EXPECT_LT(first, game);
  EXPECT_NE(log.find("Module stop!", first), std::string::npos) << log;
  EXPECT_EQ(log.find(sent + "No sound device", first + 1), std::string::npos)
      << "the notice was said again after the game's words:\n"
      << log;
}

}  // namespace
}  // namespace golf::testing
