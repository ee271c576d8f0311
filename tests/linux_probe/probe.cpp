// A small program on the real Linux platform for the terminal tests: it
// draws a few glyphs and colours, runs a command line when asked, and
// writes back the codes of the keys it receives until it reads "q".
//
//   platform-probe [draw]             glyphs, colours, key echo
//   platform-probe fatal              draws, then stops with a FatalError
//   platform-probe shell              the game's interactive shell line
//   platform-probe polling            polls for keys between short waits,
//                                     as a meter does, then the key echo
//   platform-probe run-fg|run-bg LINE runs LINE, then the key echo
//   platform-probe meter LINE         the visible meter's calls, on keys:
//                                     m a swing ladder, p a putt ladder
//                                     (any key stops it), l a note heard
//                                     3 s from now, s the sample "splash"
//                                     played by LINE
//   platform-probe stamps             for each key, how long before it was
//                                     read it arrived (it is read 300 ms
//                                     after the wait saw it come)
//   platform-probe --headless [--interpreter PATH] run-fg|run-bg LINE
//                                     runs LINE without a terminal
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/linux/LinuxMain.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

using golf::Cell;
using golf::CommandMode;
using golf::MeterDescription;
using golf::MeterLadder;
using golf::Platform;
using golf::TimePoint;

void put(Platform& platform, int row, int column, std::string_view text,
         std::uint8_t attribute = 0x07) {
  for (char c : text) {
    platform.putCell(row, column++,
                     Cell{static_cast<std::uint8_t>(c), attribute});
  }
}

void draw(Platform& platform) {
  for (int row = 1; row <= golf::screenRows; ++row) {
    for (int column = 1; column <= golf::screenColumns; ++column) {
      platform.putCell(row, column, Cell{' ', 0x07});
    }
  }
  // Double box corners and lines, face, club, degree, guillemet, shades,
  // full block.
  put(platform, 1, 1, "GLYPHS:");
  put(platform, 1, 9,
      "\xC9\xCD\xBB\xBA\xC8\xBC\x02\x05\xF8\xAF\xB0\xB1\xB2\xDB");
  put(platform, 2, 1, "BRIGHT", 0x1E);  // yellow (14) on blue (1)
  put(platform, 3, 1, "PLAIN", 0x07);
  put(platform, 4, 1, "RED", 0x04);
  put(platform, 24, 1, "pid " + std::to_string(getpid()));
  put(platform, 25, 80, "#");
  platform.placeCursor(20, 5);
  platform.showCursor(true);
}

void echoKeys(Platform& platform) {
  std::string codes = "keys:";
  for (;;) {
    platform.waitForKey(std::nullopt);
    while (auto key = platform.pollKey()) {
      if (key->text == "q") return;
      for (char c : key->text) {
        codes += ' ' + std::to_string(static_cast<unsigned char>(c));
      }
    }
    for (int i = 0; i < 2; ++i) {
      std::string part = codes.size() > static_cast<std::size_t>(80 * i)
                             ? codes.substr(80 * i, 80)
                             : "";
      part.resize(80, ' ');
      put(platform, 10 + i, 1, part);
    }
  }
}

// A meter's rising ladder of notes, 60 ms each, each told to the visible
// meter as it will be heard; a key stops it.
void playLadder(Platform& platform, const MeterDescription& ladder) {
  const TimePoint step = std::chrono::milliseconds(60);
  TimePoint at = platform.now();
  int stoppedAt = ladder.highest;
  put(platform, 13, 1, "playing             ");
  for (int note = ladder.lowest; note <= ladder.highest; ++note) {
    platform.startTone(400 + 10 * note, 35, at + step);
    platform.meterNote(ladder.ladder, note, platform.audibleTime(at));
    at += step;
    platform.waitForKey(at);
    if (platform.pollKey()) {
      stoppedAt = note;
      break;
    }
  }
  platform.startTone(0, 0, platform.now());
  platform.meterStopped();
  std::string report = "stopped at " + std::to_string(stoppedAt);
  report.resize(20, ' ');
  put(platform, 13, 1, report);
}

void meterKeys(Platform& platform, const std::string& sampleLine) {
  int turn = 0;
  for (;;) {
    platform.waitForKey(std::nullopt);
    auto key = platform.pollKey();
    if (!key) continue;
    if (key->text == "q") return;
    if (key->text == "m") playLadder(platform, golf::swingMeterLadder);
    if (key->text == "p") playLadder(platform, golf::puttMeterLadder);
    if (key->text == "l") {
      platform.meterNote(MeterLadder::Swing, 50,
                         platform.now() + std::chrono::seconds(3));
      put(platform, 13, 1, "late note queued    ");
    }
    if (key->text == "s") {
      platform.samplePlaying("splash");
      platform.runCommand(sampleLine, CommandMode::Background);
      platform.samplePlaying("");
      put(platform, 13, 1, "played              ");
    }
    put(platform, 14, 1, "turn " + std::to_string(++turn));
  }
}

void showStamps(Platform& platform) {
  std::string shown = "late:";
  for (;;) {
    platform.waitForKey(std::nullopt);
    // Busy elsewhere for a while before the key is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    while (auto key = platform.pollKey()) {
      if (key->text == "q") return;
      const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(
          platform.now() - key->arrivedAt);
      shown += ' ' + std::to_string(late.count());
    }
    std::string row = shown.substr(0, 80);
    row.resize(80, ' ');
    put(platform, 14, 1, row);
  }
}

int headless(int argc, char** argv) {
  golf::LinuxPlatformOptions options;
  options.terminal = false;
  options.audio = false;
  int at = 2;
  if (at + 1 < argc && std::strcmp(argv[at], "--interpreter") == 0) {
    options.interpreter = argv[at + 1];
    at += 2;
  }
  if (at + 1 >= argc) return 2;
  CommandMode mode = std::strcmp(argv[at], "run-fg") == 0
                         ? CommandMode::Interactive
                         : CommandMode::Background;
  try {
    golf::LinuxPlatform platform(options);
    platform.runCommand(argv[at + 1], mode);
  } catch (const golf::FatalError& error) {
    std::fprintf(stderr, "platform-probe: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "draw";
  if (mode == "--headless") return headless(argc, argv);
  std::string line = argc > 2 ? argv[2] : "";
  return golf::runOnLinux("platform-probe", [&](Platform& platform) {
    draw(platform);
    if (mode == "fatal") {
      platform.waitForKey(platform.now());
      throw golf::FatalError(
          "cannot write kavrin.cfg: No space left on device");
    }
    if (mode == "exit") {
      // Leaves through exit(), as a library might, past runOnLinux's end.
      platform.waitForKey(platform.now());
      std::exit(4);
    }
    if (mode == "shell") {
      platform.runCommand(
          "command /k prompt=Type exit to return to the golf game.$_$p$g",
          CommandMode::Interactive);
      put(platform, 12, 1, "back from the shell");
    } else if (mode == "stamps") {
      showStamps(platform);
      return;
    } else if (mode == "polling") {
      put(platform, 13, 1, "metering");
      for (;;) {
        if (auto key = platform.pollKey()) {
          if (key->text == "q") break;
        }
        platform.waitForKey(platform.now() + std::chrono::milliseconds(5));
      }
      put(platform, 13, 1, "metered ");
    } else if (mode == "run-fg" || mode == "run-bg") {
      platform.runCommand(line, mode == "run-fg" ? CommandMode::Interactive
                                                 : CommandMode::Background);
      put(platform, 13, 1, "ran");
    } else if (mode == "meter") {
      // Runs side by side show the same cells.
      put(platform, 24, 1, "         ");
      meterKeys(platform, line);
      return;
    }
    echoKeys(platform);
  });
}
