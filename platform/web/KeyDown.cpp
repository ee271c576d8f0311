#include "platform/web/KeyDown.h"

#include <cstdint>

#include "platform/Cp437.h"
#include "platform/KeyCodes.h"

namespace golf::keydown {
namespace {

bool asciiLetterOrDigit(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// The one code point of `text` in UTF-8, or nothing when it holds more (a
// key name) or is not well formed.
std::optional<char32_t> singleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// Shift-F10 opens the browser's menu; Shift with a function key is the
// browser's.
// clang-format off
const NamedKey table[] = {
    {"Enter", "\r", true},
    {"Backspace", "\b", true},
    {"Escape", "\x1b", true},
    {"F1", extended(keys::scanF1), false},
    {"F2", extended(keys::scanF2), false},
    {"F10", extended(keys::scanF10), false},
    {"ArrowUp", extended(keys::scanUp), true},
    {"ArrowLeft", extended(keys::scanLeft), true},
    {"ArrowRight", extended(keys::scanRight), true},
    {"ArrowDown", extended(keys::scanDown), true},
};
// clang-format on

}  // namespace

std::span<const NamedKey> namedKeys() { return table; }

std::optional<std::string> fromKey(std::string_view key, Modifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  const bool chord = modifiers.ctrl || modifiers.alt;
  for (const NamedKey& named : namedKeys()) {
    if (key != named.name) continue;
    // Alt-Left, Ctrl-Enter and the like are the browser's.
    if (chord || (modifiers.shift && !named.withShift)) return std::nullopt;
    return named.text;
  }
  const std::optional<char32_t> codePoint = singleCodePoint(key);
  if (!codePoint || *codePoint < 32 || *codePoint == 0x7f) return std::nullopt;
  if (chord && !modifiers.altGraph) {
    // Ctrl alone is a browser shortcut (Ctrl-R, Ctrl-+, Ctrl-0), and so is
    // Alt with a letter, a digit or Space. AltGr (Ctrl and Alt together on
    // Windows) and a Mac's Option key bring other characters: those are
    // typed.
    if (!modifiers.alt) return std::nullopt;
    if (asciiLetterOrDigit(*codePoint) || *codePoint == ' ') {
      return std::nullopt;
    }
  }
  const std::optional<std::uint8_t> character = cp437::fromUnicode(*codePoint);
  if (!character || *character < 32) return std::nullopt;
  return std::string(1, static_cast<char>(*character));
}

}  // namespace golf::keydown
