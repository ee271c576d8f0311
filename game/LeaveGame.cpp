#include "game/LeaveGame.h"

#include <cmath>
#include <string>

#include "core/Fanfare.h"

namespace golf::kavrin {

namespace {

constexpr const char* shellCommand =
    "command /k prompt=Type exit to return to the golf game.$_$p$g";

// Row 25 back to the status line after a question answered with stay.
void restoreStatusLine(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  screen.moveCursor(25, 1);
  screen.spaces(70, OutputPath::Screen);
  screen.moveCursor(25, 22);
  screen.writeText("Strike <F10> To Leave This Game");
}

// The watch goes back on however the question is left: a stay, or a
// recall key at its wait that carries play elsewhere.
class RearmOnExit {
 public:
  explicit RearmOnExit(Keyboard& keyboard) : keyboard_(keyboard) {}
  RearmOnExit(const RearmOnExit&) = delete;
  RearmOnExit& operator=(const RearmOnExit&) = delete;
  ~RearmOnExit() { keyboard_.rearmLeaveKey(); }

 private:
  Keyboard& keyboard_;
};

}  // namespace

void armLeaveKey(Game& game) {
  game.core.keyboard.armLeaveKey([&game] { leaveGameKey(game); });
}

void leaveGameKey(Game& game) {
  game.core.keyboard.disarmLeaveKey();
  RearmOnExit rearm(game.core.keyboard);
  game.core.screen.moveCursor(25, 20);
  game.core.screen.streamText(" Do You Wish To Leave This Game? <Y/N>    ");
  const WaitingFor answers(game.core.keyboard, oneOfKeys({"y", "n"}));
  for (;;) {
    const KeyPress key = game.waitKey();
    if (key.keyLower == "n") {
      restoreStatusLine(game);
      return;
    }
    if (key.keyLower == "y") farewell(game);
  }
}

KeyPress exitMenu(Game& game) {
  game.round.menuShown = true;
  game.core.screen.moveCursor(25, 1);
  game.core.screen.streamText(
      " Press y to exit game s to shell to dos or r to return to game");
  // Any key but y and s returns to the game.
  const WaitingFor answers(game.core.keyboard, anyKeyOr({"y", "s", "r"}));
  const KeyPress key = game.waitKey();
  if (key.keyLower == "s") {
    shellOut(game);
    return key;
  }
  if (key.keyLower == "y") farewell(game);
  restoreStatusLine(game);
  return key;
}

void shellOut(Game& game) {
  Platform& platform = game.core.platform;
  ConsoleScreen& screen = game.core.screen;
  const std::string remembered = platform.currentDirectory();

  screen.clearScreen();
  screen.streamLine(" O K shelling to dos");
  screen.streamLine(" ");
  platform.runCommand(shellCommand, CommandMode::Interactive);
  screen.adoptVisibleCursor();
  for (const float frequency : {333.0f, 444.0f, 555.0f, 666.0f}) {
    game.core.tones.playTone(frequency, 2);
  }
  // The shell is a child and cannot move the game back: the game enters
  // its own directory again. If it has gone, play goes on where it is.
  platform.changeDirectory(remembered);

  screen.moveCursor(25, 1);
  screen.streamText(" returning to the golf game");
  screen.moveCursor(25, 1);
  screen.spaces(70, OutputPath::Screen);
}

void farewell(Game& game) {
  playFanfare(game.core, Reseed::No);
  game.core.screen.clearScreen();
  throw EndProgram{};
}

}  // namespace golf::kavrin
