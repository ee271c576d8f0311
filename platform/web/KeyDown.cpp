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

// The named keys with a scan code, as the PC keyboard numbers them.
constexpr std::array<std::pair<std::string_view, int>, 10> cursorKeys{{
    {"Home", 71},
    {"ArrowUp", 72},
    {"PageUp", 73},
    {"ArrowLeft", 75},
    {"Clear", 76},
    {"ArrowRight", 77},
    {"End", 79},
    {"ArrowDown", 80},
    {"PageDown", 81},
    {"Insert", 82},
}};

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

std::optional<std::string> functionKey(std::string_view key, bool shift) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int number = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // F11 (full screen) and F12 (the developer tools) stay the browser's.
  if (number < 1 || number > 10) return std::nullopt;
  return extended((shift ? 83 : 58) + number);
}

}  // namespace

std::optional<std::string> fromKey(std::string_view key, Modifiers modifiers) {
  if (modifiers.alt || modifiers.meta) return std::nullopt;
  if (auto function = functionKey(key, modifiers.shift)) return function;
  for (const auto& [name, scan] : cursorKeys) {
    if (key == name) return extended(scan);
  }
  if (key == "Delete") return extended(83);
  if (key == "Enter") return std::string("\r");
  if (key == "Backspace") return std::string("\b");
  if (key == "Escape") return std::string("\x1b");
  if (key == "Tab") {
    return modifiers.shift ? extended(15) : std::string("\t");
  }

  const std::optional<char32_t> codePoint = singleCodePoint(key);
  if (!codePoint || *codePoint == 0) return std::nullopt;
  if (modifiers.ctrl) {
    char32_t letter = *codePoint;
    if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    if (letter < 'a' || letter > 'z') return std::nullopt;
    // A new window, a new tab and closing one are not the page's to take.
    if (letter == 'n' || letter == 't' || letter == 'w') return std::nullopt;
    return std::string(1, static_cast<char>(letter - 'a' + 1));
  }
  const std::optional<std::uint8_t> character = cp437::fromUnicode(*codePoint);
  if (!character || *character < 32) return std::nullopt;
  return std::string(1, static_cast<char>(*character));
}

}  // namespace golf::keydown
