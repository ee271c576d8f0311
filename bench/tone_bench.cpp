// Measures the meters' note timing on the real clock: one rising and
// falling swing-meter sweep and one rising and falling putt-meter sweep,
// played through ToneOutput on the Linux platform (without a terminal; with
// the audio device when there is one). For each sweep it prints the
// measured and ideal length, the worst deviation of a single step and the
// CPU time as a share of the wall time.
//
// It first tells how late the real audio output says its sound is heard
// (KAVRIN_AUDIO_BUFFER_MS makes it late on purpose). Last, it checks which
// note the meters give a key on a simulated output that is 0 to 250 ms
// late: for every note of both meters, rising and falling, a key that
// arrives halfway through the note as heard must be given that note.
//
// A key wait is measured over ten seconds, as process time of all the
// program's threads from /proc: once the last note has been heard the
// speaker stops its stream, so the wait should cost next to nothing. Then
// the first note after such a rest: the meter's cues start the stream again,
// and the bench prints how late each is heard, as the output reports it.
// With --quick the key wait is not measured: the rest before the cues is
// one second, long enough for the stream to stop (for the tests, which
// run the bench at many server settings).
//
//   tone-bench [--silent] [--quick]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ConsoleScreen.h"
#include "core/Core.h"
#include "core/Keyboard.h"
#include "core/MeterNotes.h"
#include "core/MeterSteps.h"
#include "core/PuttMeter.h"
#include "core/SwingMeter.h"
#include "core/ToneOutput.h"
#include "platform/fake/FakePlatform.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

using golf::TimePoint;

constexpr double countMs = 2048.0 * 1000.0 / 1193182.0;

// The Linux platform, noting when each tone really started.
class TimedPlatform : public golf::LinuxPlatform {
 public:
  using golf::LinuxPlatform::LinuxPlatform;
  void startTone(int frequencyHz, int counts, TimePoint endsAt) override {
    starts.push_back(now());
    golf::LinuxPlatform::startTone(frequencyHz, counts, endsAt);
  }
  std::vector<TimePoint> starts;
};

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Process time of all threads as /proc tells it, in seconds.
double processSeconds() {
  FILE* stat = std::fopen("/proc/self/stat", "r");
  if (stat == nullptr) return 0;
  char text[1024] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[n] = '\0';
  // The fields after the command name (which may hold blanks): utime and
  // stime are the 12th and 13th of them.
  const char* after = std::strrchr(text, ')');
  unsigned long utime = 0, stime = 0;
  if (after == nullptr ||
      std::sscanf(after + 2,
                  "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %lu %lu", &utime,
                  &stime) != 2) {
    return 0;
  }
  return static_cast<double>(utime + stime) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ms(TimePoint t) { return static_cast<double>(t.count()) / 1e6; }

// Plays one rise and fall of a meter's ladder; returns its deviation in
// counts.
double run(TimedPlatform& platform, golf::Keyboard& keyboard,
           golf::ToneOutput& tones, const golf::MeterDescription& ladder) {
  const std::string name = golf::meterSweepName(ladder);
  const std::vector<int> notes = golf::meterSweep(ladder);
  platform.starts.clear();
  // Start from silence, as a meter does after its cue notes.
  keyboard.waitUntil(platform.now() + std::chrono::milliseconds(100));

  double cpu0 = cpuSeconds();
  TimePoint wall0 = platform.now();
  for (int note : notes) {
    tones.playMusic(golf::meterNoteMusic(ladder, note));
    // What the meter does after each note.
    keyboard.keyPending();
    keyboard.buttonLatch();
  }
  TimePoint wall1 = platform.now();
  double cpu1 = cpuSeconds();

  const std::vector<TimePoint>& starts = platform.starts;
  if (starts.size() != notes.size()) {
    std::printf("%s: %zu tones started for %zu notes\n", name.c_str(),
                starts.size(), notes.size());
    return 1e9;
  }
  long idealCounts = 0;
  double worstStepMs = 0.0;
  int lateSteps = 0;  // off by more than 0.5 ms
  for (std::size_t i = 0; i < notes.size(); ++i) {
    int counts = golf::meterStepCounts(ladder, notes[i]);
    idealCounts += counts;
    if (i + 1 < notes.size()) {
      double step = ms(starts[i + 1] - starts[i]);
      double off = std::fabs(step - counts * countMs);
      worstStepMs = std::max(worstStepMs, off);
      if (off > 0.5) ++lateSteps;
    }
  }
  // The last note has no successor: it is taken at its ideal length.
  double lastCounts = golf::meterStepCounts(ladder, notes.back());
  double measuredMs = ms(starts.back() - starts.front()) + lastCounts * countMs;
  double idealMs = static_cast<double>(idealCounts) * countMs;
  double deviationCounts = (measuredMs - idealMs) / countMs;
  double cpuShare = (cpu1 - cpu0) / (ms(wall1 - wall0) / 1000.0) * 100.0;

  std::printf("%s (%zu steps)\n", name.c_str(), notes.size());
  std::printf(
      "  length: measured %.2f counts (%.2f ms), ideal %ld counts (%.2f ms)\n",
      measuredMs / countMs, measuredMs, idealCounts, idealMs);
  std::printf(
      "  deviation: %+.3f counts; worst single step %.3f ms; steps off by "
      "more than 0.5 ms: %d\n",
      deviationCounts, worstStepMs, lateSteps);
  std::printf("  CPU: %.2f %% of wall time\n", cpuShare);
  return std::fabs(deviationCounts);
}

// --- Which note a key is given on a late output --------------------------

constexpr int cueNotes = 3;

float runMeter(golf::Core& core, const golf::MeterDescription& ladder) {
  return ladder.ladder == golf::MeterLadder::Swing ? golf::runSwingMeter(core)
                                                   : golf::runPuttMeter(core);
}

// The putt meter's note 0 is a rest, which takes no stop: left out of the
// count.
bool restAtBottom(const golf::MeterDescription& ladder) {
  return ladder.lowest == 0;
}

// When each step of two whole cycles is handed to the simulated output,
// from a run that the button stops after them.
std::vector<TimePoint> playedSteps(const golf::MeterDescription& ladder,
                                   TimePoint latency) {
  golf::FakePlatform fake;
  fake.outputLatency = latency;
  golf::Core core(fake);
  const int cycle = 2 * ladder.notesPerHalfSweep();
  const int rests = restAtBottom(ladder) ? 3 : 0;
  fake.buttonDuringNote(cueNotes + 2 * cycle - rests + 1);
  runMeter(core, ladder);
  std::vector<TimePoint> starts;
  for (std::size_t i = cueNotes; i < fake.tones().size(); ++i) {
    starts.push_back(fake.tones()[i].startedAt);
  }
  return starts;
}

// Notes given their own note, of those tried in one direction.
struct Attribution {
  int right = 0;
  int tried = 0;
  int firstWrongNote = -1;
  int firstWrongTaken = -1;
};

Attribution attribute(const golf::MeterDescription& ladder, bool rising,
                      TimePoint latency) {
  const std::vector<TimePoint> played = playedSteps(ladder, latency);
  const int first = restAtBottom(ladder) ? ladder.lowest + 1 : ladder.lowest;
  const int span = ladder.notesPerHalfSweep();
  Attribution result;
  for (int note = first; note <= ladder.highest; ++note) {
    const auto step = static_cast<std::size_t>(
        rising ? note - ladder.lowest : span + (ladder.highest - note));
    const TimePoint heard = played[step] + latency;
    const TimePoint next = played[step + 1] + latency;
    golf::FakePlatform fake;
    fake.outputLatency = latency;
    golf::Core core(fake);
    fake.keyAt(heard + (next - heard) / 2, " ");
    // Should the key be taken as no stop (the putt's rest), the button
    // ends the meter much later, on a note that shows the fault.
    fake.buttonDuringNote(cueNotes + 1000);
    const int taken = static_cast<int>(runMeter(core, ladder));
    ++result.tried;
    if (taken == note) {
      ++result.right;
    } else if (result.firstWrongNote < 0) {
      result.firstWrongNote = note;
      result.firstWrongTaken = taken;
    }
  }
  return result;
}

void printLatency(const TimedPlatform& platform) {
  const auto latency = platform.outputLatency();
  if (!platform.audible() || !latency) {
    std::printf("audio output latency: none\n");
    return;
  }
  std::printf("audio output latency: %.0f ms\n", ms(*latency));
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--silent") == 0) {
      silent = true;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: tone-bench [--silent] [--quick]\n");
      return 2;
    }
  }
  golf::LinuxPlatformOptions options;
  options.terminal = false;
  options.audio = !silent;
  TimedPlatform platform(options);
  golf::Keyboard keyboard(platform);
  golf::ToneOutput tones(platform, keyboard);
  tones.resetMusicState();
  // A few notes, so that the output has measured its delay.
  const golf::MeterDescription& swing = golf::swingMeterLadder;
  for (int note = swing.lowest; note < swing.lowest + 20; ++note) {
    tones.playMusic(golf::meterNoteMusic(swing, note));
  }
  printLatency(platform);

  if (FILE* load = std::fopen("/proc/loadavg", "r")) {
    char text[64] = {};
    if (std::fgets(text, sizeof text, load) != nullptr) {
      std::printf("load average: %s", text);
    }
    std::fclose(load);
  }
  std::printf("audio output: %s\n",
              platform.audible() ? "audio device" : "silent (no audio device)");
  double worst = 0.0;
  for (const golf::MeterDescription* ladder : golf::meterLadders) {
    worst = std::max(worst, run(platform, keyboard, tones, *ladder));
  }
  const auto sweepLatency = platform.outputLatency();
  // A key wait blocks in the same platform wait as a pause: it must cost
  // no measurable CPU.
  if (quick) {
    keyboard.waitUntil(platform.now() + std::chrono::seconds(1));
  } else {
    constexpr int waitSeconds = 10;
    const double cpuBefore = processSeconds();
    keyboard.waitUntil(platform.now() + std::chrono::seconds(waitSeconds));
    std::printf("waiting %d s for a key: CPU %.3f %% of a core\n", waitSeconds,
                (processSeconds() - cpuBefore) / waitSeconds * 100.0);
  }
  // The stream has been stopped meanwhile: a meter's cues start it again.
  {
    platform.starts.clear();
    golf::Core core(platform);
    golf::playMeterCues(core);
    core.tones.playMusic(golf::meterNoteMusic(golf::puttMeterLadder, 40));
    keyboard.waitUntil(platform.now() + std::chrono::milliseconds(400));
    const auto& starts = platform.starts;
    if (platform.audible() && starts.size() >= 2) {
      const TimePoint cue = starts.front();
      const TimePoint note = starts.back();
      std::printf(
          "after a rest: the first cue heard %.1f ms after it was played, "
          "the meter's first note %.1f ms (in a sweep: %.1f ms), "
          "%.0f ms after the first cue\n",
          ms(platform.audibleTime(cue) - cue),
          ms(platform.audibleTime(note) - note),
          sweepLatency ? ms(*sweepLatency) : 0.0, ms(note - cue));
    }
  }
  std::printf("worst sweep deviation: %.3f counts\n", worst);

  const int latenciesMs[] = {0, 20, 50, 120, 250};
  std::vector<std::string> lines;
  for (const golf::MeterDescription* ladder : golf::meterLadders) {
    const std::string name(ladder->name);
    for (bool rising : {true, false}) {
      for (int latencyMs : latenciesMs) {
        const Attribution a =
            attribute(*ladder, rising, std::chrono::milliseconds(latencyMs));
        char line[160];
        std::snprintf(line, sizeof line,
                      "heard-note attribution: %s %s latency %d ms: %d/%d "
                      "notes",
                      name.c_str(), rising ? "rise" : "fall", latencyMs,
                      a.right, a.tried);
        lines.emplace_back(line);
        if (a.firstWrongNote >= 0) {
          std::printf("  %s %s latency %d ms: note %d was taken as %d\n",
                      name.c_str(), rising ? "rise" : "fall", latencyMs,
                      a.firstWrongNote, a.firstWrongTaken);
        }
      }
    }
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}
