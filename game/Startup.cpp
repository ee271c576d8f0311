#include "game/Startup.h"

#include <string>
#include <vector>

#include "core/Core.h"
#include "core/PlayerChoice.h"
#include "core/TextFile.h"

namespace golf::kavrin {

namespace {

inline constexpr const char* infoPageName = "kavrin.txt";
// Rows 5 to 25: the 21st line, with its line end, scrolls the screen up.
inline constexpr int infoPageLines = 21;

}  // namespace

void loadPlayerCommand(Game& game) {
  loadOrChoosePlayer(game.core,
                     PlayerChoiceRules{
                         .keyWait = [&game] { return game.waitKey(); },
                         .acceptUpperCaseYes = false,
                         .onChoiceBegun = nullptr,
                         .afterChoice =
                             [&game] {
                               showInfoPage(game);
                               game.core.screen.clearScreen();
                             },
                     });
}

void showInfoPage(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  for (;;) {
    const std::optional<std::string> content =
        game.core.platform.readFileOrNothing(infoPageName);
    if (!content) return;  // no page: start-up goes on
    screen.clearScreen();
    const std::vector<std::string> lines = splitLines(*content);
    // An empty page, or one longer than the screen, ends where it runs
    // out of lines or of rows: no prompt, no wait.
    if (lines.empty()) return;
    int row = 4;
    for (const std::string& line : lines) {
      if (row == 4 + infoPageLines) return;
      ++row;
      screen.moveCursor(row, 1);
      screen.writeLine(line);
    }
    screen.moveCursor(25, 5);
    screen.writeText(" Press any key");
    if (!isReplayKey(game.waitKey())) return;
  }
}

}  // namespace golf::kavrin
