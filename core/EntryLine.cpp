/*
 * Reads a typed line key by key, echoing it on the screen path and keeping the text in step with
 * what is shown. readEntryLine gives a fixed-width result, readConsoleLine the text as typed up to
 * a limit. Both loop until Enter; there is no other way out of the loops.
 */
#include "core/EntryLine.h"

#include "core/ConsoleScreen.h"
#include "core/Core.h"
#include "core/Keys.h"

namespace golf {

namespace {

constexpr std::size_t entryKept = 11;
constexpr std::size_t entryResult = 8;

bool isExtended(const std::string& key) {
  return key.size() == 2 && key[0] == '\0';
}

// The last character on the screen goes: one cell left, a blank, one cell
// left again.
void eraseLastCharacter(ConsoleScreen& screen) {
  // Uses writeText because echoText would draw 29 as a glyph instead of stepping left.
  screen.writeText(charText(29));
  screen.writeText(" ");
  screen.writeText(charText(29));
}

}  // namespace

std::string readEntryLine(Core& core) {
  const WaitingFor typing(core.keyboard, typedText());
  // Drops keys pressed before the entry began, so they do not end up in the text.
  while (core.keyboard.readPending()) {
  }
  std::string text;
  for (;;) {
    const std::string key = core.keyboard.readKey();
    if (key == keys::Enter) {
      std::string result = text.substr(0, entryResult);
      // "ABC" comes back with five blanks after it, an empty entry as eight blanks; characters 9
      // to 11 are shown but cut off.
      result.resize(entryResult, ' ');
      return result;
    }
    if (key == keys::Backspace || key == keys::Left) {
      if (!text.empty()) {
        eraseLastCharacter(core.screen);
        text.pop_back();
      }
      continue;
    }
    if (isExtended(key) || text.size() >= entryKept) continue;
    text += key;
    core.screen.echoText(key);
  }
}

std::string readConsoleLine(Core& core, std::size_t maxLength) {
  ConsoleScreen& screen = core.screen;
  // The echo starts where the visible cursor stands.
  const ConsoleScreen::Cursors at = screen.cursors();
  ConsoleScreen::Cursors start = at;
  start.row = at.displayRow;
  start.column = at.displayColumn;
  screen.restoreCursors(start);

  const WaitingFor typing(core.keyboard, typedText());
  std::string text;
  for (;;) {
    const std::string key = core.keyboard.readKey();
    if (key == keys::Enter) return text;
    if (key == keys::Backspace) {
      if (!text.empty()) {
        eraseLastCharacter(screen);
        text.pop_back();
      }
      continue;
    }
    // A key that would pass maxLength is dropped without an echo.
    if (isExtended(key) || text.size() + key.size() > maxLength) continue;
    text += key;
    screen.echoText(key);
  }
}

}  // namespace golf
