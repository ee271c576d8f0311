// How quickly the game's words reach the speech server, and how far the
// last of them lies from a meter's first note, with KAVRIN_SPEAK's speech
// on the real Linux platform (no terminal, no audio device) against a
// speech server of the benchmark's own on a unix socket.
//
//   speech-bench [RUNS]
//
// Prints, over RUNS waits (20 by default): the time from a wait handing
// over its utterance to the server receiving its text; and, for RUNS / 4
// meters begun right after an utterance, the time from the last thing the
// server was sent (the cancel) to the meter's first cue note being started.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Core.h"
#include "core/MeterSteps.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/ScratchDir.h"
#include "support/SsipListener.h"

namespace {

using golf::testing::SsipListener;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The Linux platform, noting when the first tone after a meter's
// beginning is started.
class TimedPlatform : public golf::LinuxPlatform {
 public:
  using LinuxPlatform::LinuxPlatform;
  void inputWanted(const golf::InputWanted& wanted) override {
    if (wanted.kind == golf::InputKind::Meter) firstNote.reset();
    meterBegun = wanted.kind == golf::InputKind::Meter;
    LinuxPlatform::inputWanted(wanted);
  }
  void startTone(int frequencyHz, int counts, golf::TimePoint endsAt) override {
    if (meterBegun && !firstNote && frequencyHz > 0) firstNote = Clock::now();
    LinuxPlatform::startTone(frequencyHz, counts, endsAt);
  }
  bool meterBegun = false;
  std::optional<Clock::time_point> firstNote;
};

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void printSummary(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%-46s median %7.2f ms  min %7.2f  max %7.2f  (%zu)\n", what,
              values[values.size() / 2], values.front(), values.back(),
              values.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20;
  golf::testing::ScratchDir dir("speech-bench");
  SsipListener server(dir.path() / "speechd.sock");
  setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
  setenv("SPEECHD_CMD", "/bin/false", 1);

  golf::LinuxPlatformOptions options;
  options.terminal = false;
  options.audio = false;
  options.speak = true;
  TimedPlatform platform(options);
  golf::Core core(platform);
  const golf::Utterance tee{golf::SpeechKind::Screen,
                            {"You Are At No. 1 Tee", "Distance 501 Yards",
                             "Par 5", "Choose Your Club."}};

  // The connection is made as the platform starts; the first wait comes
  // seconds later in every program (the title's pause).
  server.waitFor([](const auto& r) { return !r.empty(); });
  std::this_thread::sleep_for(100ms);

  std::vector<double> toWord;
  for (int run = 0; run < runs; ++run) {
    const std::size_t before = server.received().size();
    const Clock::time_point handed = Clock::now();
    platform.speak(tee);
    server.waitFor([&](const auto& r) {
      return r.size() > before && r.back().what.starts_with("SPEAK");
    });
    toWord.push_back(ms(server.received().back().at - handed));
    std::this_thread::sleep_for(50ms);
  }
  printSummary("a wait's utterance to its words at the server", toWord);

  std::vector<double> gaps;
  for (int run = 0; run < std::max(1, runs / 4); ++run) {
    platform.speak(tee);
    golf::playMeterCues(core);
    platform.meterStopped();
    core.keyboard.meterEnded();
    const std::vector<SsipListener::Received> received = server.received();
    auto last = std::find_if(received.rbegin(), received.rend(),
                             [&](const SsipListener::Received& r) {
                               return r.at <= *platform.firstNote;
                             });
    gaps.push_back(ms(*platform.firstNote - last->at));
    if (last->what != "CANCEL SELF") {
      std::printf("the last thing sent before the first note: %s\n",
                  last->what.c_str());
      return 1;
    }
    // Nothing at all between the first cue and the meter's end.
    for (const SsipListener::Received& r : received) {
      if (r.at > *platform.firstNote) {
        std::printf("sent during the meter: %s\n", r.what.c_str());
        return 1;
      }
    }
  }
  printSummary("the last word (the cancel) to the first cue note", gaps);
  return 0;
}
