#include "platform/web/KeyDown.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/Cp437.h"

namespace golf::keydown {
namespace {

std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The named keys the programs read, with what the terminal gives for them
// and whether Shift may be held (Shift-F10 opens the browser's menu).
// Every other named key (Tab, Home, Delete, F3, ...) is the browser's.
struct NamedKey {
  std::string_view name;
  std::string text;
  bool withShift;
};
const std::array<NamedKey, 10> namedKeys{{
    {"Enter", "\r", true},
    {"Backspace", "\b", true},
    {"Escape", "\x1b", true},
    {"F1", extended(59), false},
    {"F2", extended(60), false},
    {"F10", extended(68), false},
    {"ArrowUp", extended(72), true},
    {"ArrowLeft", extended(75), true},
    {"ArrowRight", extended(77), true},
    {"ArrowDown", extended(80), true},
}};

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

}  // namespace

std::optional<std::string> fromKey(std::string_view key, Modifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  const bool chord = modifiers.ctrl || modifiers.alt;
  for (const NamedKey& named : namedKeys) {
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
