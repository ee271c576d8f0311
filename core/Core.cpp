#include "core/Core.h"

#include <cmath>

namespace golf {

namespace {

// The original delay loop's iterations, as time: 2000 give half a second,
// long enough to read the message it keeps on the screen.
constexpr std::int64_t nanosecondsPerIteration = 250'000;

}  // namespace

Core::Core(Platform& p)
    : platform(p),
      keyboard(p),
      screen(p, keyboard),
      tones(p, keyboard),
      samples(p),
      random(std::make_unique<Random>()) {
  keyboard.attachScreen(screen);
}

void pauseFor(Core& core, float seconds) {
  const TimePoint start = core.platform.now();
  const auto length = static_cast<std::int64_t>(
      std::llround(static_cast<double>(seconds) * 1e9));
  core.keyboard.waitUntil(start + TimePoint{std::max<std::int64_t>(length, 0)});
}

void busyWait(Core& core, int iterations) {
  const TimePoint start = core.platform.now();
  core.keyboard.waitUntil(
      start + TimePoint{std::max(iterations, 0) * nanosecondsPerIteration});
}

void setUpScreen(Core& core) {
  ConsoleScreen& screen = core.screen;
  screen.moveCursor(1, 1);
  screen.setCursorVisible(true);
  screen.clearScreen();
  core.platform.runCommand("cls", CommandMode::Background);
  // "cls" leaves the display cursor at the top-left cell; both cursors
  // start there.
  screen.moveCursor(1, 1);
  screen.adoptUserColours();
  screen.openStream();
}

void showSmallProgramTitle(Core& core, int column, const char* title,
                           float seconds) {
  setUpScreen(core);
  core.tones.resetMusicState();
  core.screen.moveCursor(1, column);
  core.screen.streamLine(title);
  pauseFor(core, seconds);
}

}  // namespace golf
