// An audio server that goes away under the program, against a real one
// (run through tests/support/with-pipewire.sh, which can kill it and start
// it again): killed during a meter, during a sample and at a key wait. The
// program goes on as without a device, the meters stopped by their key,
// costing little CPU and no growing memory; once the server is back, the
// next meter is heard. The player plays a sample to its end and gives up
// quickly on a server that has gone; tone-bench survives one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_server/ServerRuns.h"
#include "core/Core.h"
#include "core/PuttMeter.h"
#include "core/SwingMeter.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/Paths.h"

namespace golf::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

double toSeconds(TimePoint t) { return static_cast<double>(t.count()) / 1e9; }

// Process time of all the process's threads, and its resident memory, as
// /proc tells them.
struct Usage {
  double cpuSeconds;
  long residentKb;
};

Usage usageNow() {
  Usage usage{0, 0};
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)),
                   std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold blanks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> field;
  for (std::string f; fields >> f;) field.push_back(f);
  // utime and stime: the 14th and 15th fields of the whole line.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  usage.cpuSeconds =
      (std::stod(field.at(11)) + std::stod(field.at(12))) / ticks;
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  usage.residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
  return usage;
}

// The Linux platform without a terminal: one key arrives at a set instant,
// and something can be done as the n-th tone starts.
class KeyedPlatform : public LinuxPlatform {
 public:
  KeyedPlatform() : LinuxPlatform(options()) {}
  static LinuxPlatformOptions options() {
    LinuxPlatformOptions o;
    o.terminal = false;
    o.audio = true;
    return o;
  }

  void keyAt(TimePoint at) {
    key_ = at;
    lastKey_ = at;
  }
  std::optional<KeyEvent> pollKey() override {
    const TimePoint t = now();
    if (!key_ && lastKey_ && t > *lastKey_ + seconds(3)) {
      // The key was not taken: pressed again, so that a fault fails the
      // test instead of hanging it.
      ++keysAgain;
      key_ = t;
      lastKey_ = t;
    }
    if (!key_ || t < *key_) return std::nullopt;
    KeyEvent key{" ", *key_};
    key_.reset();
    return key;
  }
  void meterOver() { lastKey_.reset(); }
  void startTone(int frequencyHz, int counts, TimePoint endsAt) override {
    LinuxPlatform::startTone(frequencyHz, counts, endsAt);
    if (onTone) onTone(++tones_);
  }

  std::function<void(int)> onTone;
  int keysAgain = 0;

 private:
  std::optional<TimePoint> key_;
  std::optional<TimePoint> lastKey_;
  int tones_ = 0;
};

class ServerLoss : public ::testing::Test {
 protected:
  void TearDown() override {
    if (killer_.joinable()) killer_.join();
    // The next test finds the server running.
    if (killed_) startServer();
  }

  void killServer() {
    EXPECT_EQ(std::system(serverHelper("--kill-server").c_str()), 0);
    killed_ = true;
  }
  void startServer() {
    ASSERT_EQ(std::system(serverHelper("--start-server").c_str()), 0);
    killed_ = false;
  }
  // Kills the server from another thread, so that the program's own
  // thread goes on meanwhile, as it would.
  void killServerAfter(milliseconds delay) {
    killer_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      killServer();
    });
  }
  void waitForKiller() {
    if (killer_.joinable()) killer_.join();
  }

  // Runs the putt meter with its key `after` its cues (a key during them
  // is dropped); the note taken.
  float puttMeter(KeyedPlatform& platform, Core& core, TimePoint after) {
    const TimePoint keyAt = platform.now() + cues + after;
    platform.keyAt(keyAt);
    const float note = runPuttMeter(core);
    platform.meterOver();
    // The key stopped it: read within a note of its arrival.
    EXPECT_EQ(platform.keysAgain, 0);
    EXPECT_LT(platform.now() - keyAt, milliseconds(200));
    EXPECT_GE(note, 0.0f);
    EXPECT_LE(note, 80.0f);
    return note;
  }
  // The cues before a meter, heard through the long buffer, with room.
  static constexpr milliseconds cues{2500};

  // While the server is down the program costs little and its memory does
  // not grow; the figures are printed for the record.
  static void expectLittleCost(const char* what, const Usage& before,
                               const Usage& after, TimePoint wall) {
    const double share =
        (after.cpuSeconds - before.cpuSeconds) / toSeconds(wall) * 100;
    const long grown = after.residentKb - before.residentKb;
    std::printf(
        "%s, server killed: CPU %.2f %% of a core over %.1f s, "
        "resident memory %+ld KiB\n",
        what, share, toSeconds(wall), grown);
    EXPECT_GE(toSeconds(wall), 5.0);
    EXPECT_LT(share, 20.0);
    EXPECT_LT(grown, 4096);
  }

  // The server started again, the next meter is heard: written to a device
  // that measured its delay afresh.
  void expectNextMeterHeard(KeyedPlatform& platform, Core& core) {
    startServer();
    puttMeter(platform, core, seconds(2));
    const auto latency = platform.outputLatency();
    ASSERT_TRUE(latency.has_value()) << "the meter after the restart is silent";
    EXPECT_LT(*latency, milliseconds(500));
  }

  // The program's platform and core, its speaker playing to the server.
  void startProgram() {
    platform_ = std::make_unique<KeyedPlatform>();
    ASSERT_TRUE(platform_->audible()) << "no audio server";
    core_ = std::make_unique<Core>(*platform_);
    core_->tones.resetMusicState();
  }

  std::thread killer_;
  bool killed_ = false;
  std::unique_ptr<KeyedPlatform> platform_;
  std::unique_ptr<Core> core_;
};

TEST_F(ServerLoss, KilledDuringAMeter) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  KeyedPlatform& platform = *platform_;
  Core& core = *core_;
  std::optional<Usage> atKill;
  TimePoint killedAt{0};
  platform.onTone = [&](int tone) {
    if (tone != 10) return;
    killServerAfter(milliseconds(0));
    atKill = usageNow();
    killedAt = platform.now();
  };
  puttMeter(platform, core, seconds(5));
  ASSERT_TRUE(atKill.has_value());
  platform.onTone = nullptr;
  expectLittleCost("during a meter", *atKill, usageNow(),
                   platform.now() - killedAt);
  waitForKiller();
  // Lost, the device no longer times the notes.
  EXPECT_FALSE(platform.outputLatency().has_value());
  expectNextMeterHeard(platform, core);
}

TEST_F(ServerLoss, KilledDuringASample) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  KeyedPlatform& platform = *platform_;
  Core& core = *core_;
  puttMeter(platform, core, milliseconds(300));
  // clap.wav lasts 2.5 s: the player gives up soon after the server goes.
  killServerAfter(milliseconds(800));
  const TimePoint started = platform.now();
  platform.runCommand(wplayCommand("clap.wav"), CommandMode::Background);
  const TimePoint played = platform.now() - started;
  waitForKiller();
  EXPECT_LT(played, milliseconds(2200)) << toSeconds(played) << " s";
  const Usage before = usageNow();
  const TimePoint waitFrom = platform.now();
  platform.waitForKey(platform.now() + seconds(5));
  puttMeter(platform, core, seconds(1));
  expectLittleCost("after a sample", before, usageNow(),
                   platform.now() - waitFrom);
  expectNextMeterHeard(platform, core);
}

TEST_F(ServerLoss, KilledAtAKeyWait) {
  ASSERT_NO_FATAL_FAILURE(startProgram());
  KeyedPlatform& platform = *platform_;
  Core& core = *core_;
  puttMeter(platform, core, milliseconds(300));
  ASSERT_TRUE(platform.outputLatency().has_value());
  const Usage before = usageNow();
  const TimePoint waitFrom = platform.now();
  killServerAfter(milliseconds(500));
  platform.waitForKey(platform.now() + seconds(5));
  waitForKiller();
  // The next meter finds the device lost, silently.
  puttMeter(platform, core, seconds(2));
  expectLittleCost("at a key wait", before, usageNow(),
                   platform.now() - waitFrom);
  EXPECT_FALSE(platform.outputLatency().has_value());
  expectNextMeterHeard(platform, core);
}

// --- The player and the benchmark ----------------------------------------

TEST_F(ServerLoss, ThePlayerPlaysTheSampleToItsEnd) {
  // With the 200 ms buffer the suite runs with, a player that left on its
  // last write would end about that much before the sound.
  struct Sample {
    const char* name;
    double seconds;
  };
  for (const Sample& s : {Sample{"clap.wav", 2.5}, Sample{"splash.wav", 1.1}}) {
    const ProgramRun run = runProgram(wplayCommand(s.name));
    std::printf("%s, %.2f s long: the player ran %.2f s\n", s.name, s.seconds,
                run.seconds);
    EXPECT_EQ(run.status, 0) << s.name;
    EXPECT_GE(run.seconds, s.seconds) << s.name;
    EXPECT_LT(run.seconds, s.seconds + 1.0) << s.name;
  }
}

TEST_F(ServerLoss, ThePlayerGivesUpQuicklyOnAServerThatHasGone) {
  // Killed while it plays: it ends, failed, soon after.
  killServerAfter(milliseconds(600));
  const ProgramRun during = runProgram(wplayCommand("clap.wav"));
  waitForKiller();
  EXPECT_EQ(during.status, 3);
  EXPECT_LT(during.seconds, 0.6 + 1.0);
  // Started with the server gone: no output.
  const ProgramRun after = runProgram(wplayCommand("clap.wav"));
  EXPECT_EQ(after.status, 3);
  EXPECT_LT(after.seconds, 1.0);
}

TEST_F(ServerLoss, ToneBenchSurvivesAKilledServerAndPrintsItsFigures) {
  killServerAfter(milliseconds(1500));
  const ProgramRun run = runProgram(toneBenchCommand(""));
  waitForKiller();
  EXPECT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 20u);
  EXPECT_EQ(run.lines.front().rfind("audio output latency: ", 0), 0u);
  bool worst = false;
  int attribution = 0;
  for (const std::string& line : run.lines) {
    if (line.rfind("worst sweep deviation: ", 0) == 0) worst = true;
    if (line.rfind("heard-note attribution: ", 0) == 0) ++attribution;
  }
  EXPECT_TRUE(worst);
  EXPECT_EQ(attribution, 20);
}

TEST_F(ServerLoss, ToneBenchEndsOnSigtermWithTheServerGone) {
  const std::string bench = binDir() + "/tone-bench";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    execl(bench.c_str(), bench.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(milliseconds(800));
  killServer();
  std::this_thread::sleep_for(seconds(1));
  const auto sent = std::chrono::steady_clock::now();
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent)
          .count();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_LT(took, 1.0);
}

}  // namespace
}  // namespace golf::testing
