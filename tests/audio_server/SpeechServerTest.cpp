// The spoken game against the real speech server: a private
// speech-dispatcher (its own socket, settings and log under the temporary
// directory) whose espeak-ng voice plays into the private audio server
// this suite runs in. The game's words reach the voice and are played, and
// a meter's beginning cancels them. The server ends with the test.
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
#include <sstream>
#include <string>
#include <thread>

#include "core/Core.h"
#include "core/MeterSteps.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScratchDir.h"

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
class SpeechServer {
 public:
  explicit SpeechServer(const fs::path& dir)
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
  ~SpeechServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  SpeechServer(const SpeechServer&) = delete;
  SpeechServer& operator=(const SpeechServer&) = delete;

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

TEST(SpeechServer,
     TheGamesWordsAreSpokenIntoTheAudioServerAndAMeterCancelsThem) {
  if (!installed("speech-dispatcher") ||
      !fs::exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng")) {
    GTEST_SKIP() << "speech-dispatcher with espeak-ng is not installed";
  }
  ScratchDir dir("speechd");
  SpeechServer server(dir.path());
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.ready()) << server.log();
  setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);

  LinuxPlatformOptions options;
  options.terminal = false;
  options.speak = true;
  options.speechClient = "tolvek";
  LinuxPlatform platform(options);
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
  unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
}  // namespace golf::testing
