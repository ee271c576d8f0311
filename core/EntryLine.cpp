/*
 * Both editors read a key, let Enter and the deleting keys act first, drop what does not fit, then
 * append and echo the rest, so a full line can still be ended or shortened.
 */
#include "core/EntryLine.h"

#include "core/ConsoleScreen.h"
#include "core/Core.h"
#include "core/Keys.h"

namespace golf {

namespace {

// Characters 9 to 11 are echoed but cut from the result: ABCDEFGHIJK returns ABCDEFGH, and
// dropping the H takes four Backspaces.
constexpr std::size_t entryKept = 11;
constexpr std::size_t entryResult = 8;

bool isExtended(const std::string& key) {
  return key.size() == 2 && key[0] == '\0';
}

// A typed character is said as it is echoed, and one taken off as it goes.
void echo(Core& core, const std::string& key) {
  core.screen.echoText(key);
  core.platform.speak(Utterance{SpeechKind::Typed, {utf8Character(key[0])}});
}

// `text` must not be empty; its last character is read before pop_back because it is spoken
// afterwards.
void eraseLast(Core& core, std::string& text) {
  core.screen.eraseEcho();
  const auto removed = static_cast<std::uint8_t>(text.back());
  text.pop_back();
  core.platform.speak(Utterance{SpeechKind::Erased, {utf8Character(removed)}});
}

}  // namespace

std::string readEntryLine(Core& core) {
  const WaitingFor typing(core.keyboard, typedText());
  // Keys typed ahead are dropped here; readConsoleLine has no such step and takes them as input.
  while (core.keyboard.readPending()) {
  }
  std::string text;
  for (;;) {
    const std::string key = core.keyboard.readKey();
    if (key == keys::Enter) {
      std::string result = text.substr(0, entryResult);
      result.resize(entryResult, ' ');
      return result;
    }
    if (key == keys::Backspace || key == keys::Left) {
      if (!text.empty()) eraseLast(core, text);
      continue;
    }
    if (isExtended(key) || text.size() >= entryKept) continue;
    text += key;
    echo(core, key);
  }
}

std::string readConsoleLine(Core& core, std::size_t maxLength) {
  ConsoleScreen& screen = core.screen;
  // The echo starts where the visible cursor stands.
  const ConsoleScreen::Cursors at = screen.cursors();
  // echoText writes at the screen-path cursor, so only that one moves; the stream count stays.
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
      if (!text.empty()) eraseLast(core, text);
      continue;
    }
    if (isExtended(key) || text.size() + key.size() > maxLength) continue;
    text += key;
    echo(core, key);
  }
}

}  // namespace golf
