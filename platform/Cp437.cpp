/*
 * Converts PC characters to Unicode and back, and code points to UTF-8 bytes. The glyph string is
 * the one source for both directions: drawing indexes it directly, while typed letters are
 * searched in a table sorted from its upper half. That table is built at the first lookup that
 * needs it and then kept.
 */
#include "platform/Cp437.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace golf::cp437 {
namespace {

// One code point per character, 16 to a line. Character 0 and character 255
// (a no-break space on the PC) are drawn as plain blanks.
constexpr std::u32string_view glyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
// With exactly 256 glyphs, every std::uint8_t is a valid index in toUnicode.
static_assert(glyphs.size() == 256);

// (code point, character) for 128..254, sorted by code point.
using ReverseTable = std::array<std::pair<char32_t, std::uint8_t>, 127>;

ReverseTable makeReverse() {
  ReverseTable table{};
  for (int c = 128; c <= 254; ++c) {
    table[c - 128] = {glyphs[c], static_cast<std::uint8_t>(c)};
  }
  // Pairs compare by code point first, the order lower_bound in fromUnicode relies on.
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

char32_t toUnicode(std::uint8_t character) { return glyphs[character]; }

std::optional<std::uint8_t> fromUnicode(char32_t codePoint) {
  // Control codes pass through too: 13 stays Enter, though toUnicode draws 13 as a note. The
  // pictures of 1..31 and 127 have no way back and give nothing.
  if (codePoint < 128) return static_cast<std::uint8_t>(codePoint);
  static const ReverseTable reverse = makeReverse();
  auto it = std::lower_bound(
      reverse.begin(), reverse.end(), codePoint,
      [](const auto& entry, char32_t cp) { return entry.first < cp; });
  // lower_bound stops at the first entry not below codePoint, which may be a different character.
  if (it == reverse.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

// The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3 A9,
// U+2588 becomes E2 96 88.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace golf::cp437
