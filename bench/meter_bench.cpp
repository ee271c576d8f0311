// Measures how closely the visible meter follows the notes as heard: the
// Linux platform runs in a pseudo-terminal of 80 x 26 with the meter on
// (silent audio) and plays a swing ladder, telling the meter each note as
// heard a given delay after it is played; this program reads the terminal's
// output through a terminal emulator and notes when each number appears on
// the row below the game. For each delay it prints how many notes were
// shown, how many were shown before they were heard (which must be none),
// and how late after being heard they were shown (median and worst); and,
// with the meter on and off, how late the ladder's key waits ended after
// their deadlines (the meter must not change the game's timing).
//
//   meter-bench
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/clock/MonotonicClock.h"

namespace {

using golf::monotonicNow;
using golf::TimePoint;
using namespace std::chrono_literals;

constexpr auto noteLength = 31ms;  // about a swing meter's note

// What the ladder tells this program: a note and when it is heard, or
// (note 0) how late one key wait ended after its deadline.
struct Told {
  int note;
  std::int64_t ns;
};

// In the pseudo-terminal: one rising swing ladder, each note told with the
// instant it is heard, sent to `schedule` as well.
[[noreturn]] void playLadder(int schedule, TimePoint delay, bool showMeter) {
  golf::LinuxPlatformOptions options;
  options.audio = false;
  options.showMeter = showMeter;
  auto tell = [&](Told told) {
    if (write(schedule, &told, sizeof told) != sizeof told) std::_Exit(3);
  };
  {
    golf::LinuxPlatform platform(options);
    platform.waitForKey(platform.now() + 300ms);  // the first screen
    TimePoint at = platform.now();
    for (int note = 25; note <= 75; ++note) {
      platform.startTone(0, 18, at + noteLength);
      platform.meterNote(golf::MeterLadder::Swing, note, at + delay);
      tell(Told{note, (at + delay).count()});
      at += noteLength;
      platform.waitForKey(at);
      tell(Told{0, (platform.now() - at).count()});
    }
    platform.waitForKey(platform.now() + delay + 100ms);
    platform.meterStopped();
    platform.waitForKey(platform.now() + 100ms);
    platform.finish();
  }
  std::_Exit(0);
}

// The note the row below the game shows, or 0.
int shownNote(VTermScreen* screen) {
  int note = 0;
  for (int column = 6; column <= 7; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{25, column}, &cell);
    const std::uint32_t c = cell.chars[0];
    if (c >= '0' && c <= '9') note = note * 10 + static_cast<int>(c - '0');
  }
  return note;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

bool measure(TimePoint delay, bool showMeter) {
  int schedule[2];
  if (pipe(schedule) != 0) return false;
  winsize size{};
  size.ws_row = 26;
  size.ws_col = 80;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return false;
  if (child == 0) {
    close(schedule[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    playLadder(schedule[1], delay, showMeter);
  }
  close(schedule[1]);

  VTerm* vt = vterm_new(26, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);

  std::map<int, std::int64_t> heardAt;
  std::vector<double> waitLateMs;
  std::map<int, std::int64_t> shownAt;
  int last = 0;
  bool open = true, scheduleOpen = true;
  while (open) {
    pollfd fds[2] = {{master, POLLIN, 0},
                     {scheduleOpen ? schedule[0] : -1, POLLIN, 0}};
    if (poll(fds, 2, 5000) <= 0) break;
    if (fds[1].revents != 0) {
      Told told{};
      if (read(schedule[0], &told, sizeof told) != sizeof told) {
        scheduleOpen = false;
      } else if (told.note == 0) {
        waitLateMs.push_back(static_cast<double>(told.ns) / 1e6);
      } else {
        heardAt[told.note] = told.ns;
      }
    }
    if (fds[0].revents != 0) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      const std::int64_t now = monotonicNow().count();
      if (n <= 0) {
        open = false;
        continue;
      }
      vterm_input_write(vt, buffer, static_cast<std::size_t>(n));
      const int note = shownNote(screen);
      if (note != last && note != 0 && shownAt.count(note) == 0) {
        shownAt[note] = now;
      }
      last = note;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  close(schedule[0]);
  vterm_free(vt);

  std::vector<double> lateMs;
  int early = 0;
  for (const auto& [note, heard] : heardAt) {
    auto shown = shownAt.find(note);
    if (shown == shownAt.end()) continue;
    const double late = static_cast<double>(shown->second - heard) / 1e6;
    if (late < 0) ++early;
    lateMs.push_back(late);
  }
  std::sort(lateMs.begin(), lateMs.end());
  const double waitWorst =
      waitLateMs.empty()
          ? 0
          : *std::max_element(waitLateMs.begin(), waitLateMs.end());
  std::printf(
      "meter %-3s delay %3lld ms: key waits late by %.3f ms median, "
      "%.3f ms worst",
      showMeter ? "on" : "off", static_cast<long long>(delay / 1ms),
      median(waitLateMs), waitWorst);
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (showMeter) {
    std::printf("; %zu of %zu notes shown, %d before heard", lateMs.size(),
                heardAt.size(), early);
    if (!lateMs.empty()) {
      std::printf(", late by %.2f ms median, %.2f ms worst", median(lateMs),
                  lateMs.back());
    }
    ok = ok && early == 0 && lateMs.size() == heardAt.size();
  }
  std::printf("\n");
  return ok;
}

}  // namespace

int main() {
  bool ok = true;
  ok = measure(TimePoint{0ms}, false) && ok;
  for (TimePoint delay : {TimePoint{0ms}, TimePoint{20ms}, TimePoint{75ms}}) {
    ok = measure(delay, true) && ok;
  }
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
