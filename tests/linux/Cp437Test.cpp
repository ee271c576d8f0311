// The PC character set on a UTF-8 terminal: every character has a glyph of
// one column, and typed letters come back as the PC's characters.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>

#include "platform/Cp437.h"

namespace golf {
namespace {

TEST(Cp437, CharactersTheGameDrawsHaveTheirPcGlyphs) {
  const std::pair<int, char32_t> cases[] = {
      {0, U' '},   {1, U'☺'},   {2, U'☻'},   {5, U'♣'},   {16, U'►'},
      {24, U'↑'},  {31, U'▼'},  {32, U' '},  {65, U'A'},  {127, U'⌂'},
      {128, U'Ç'}, {130, U'é'}, {175, U'»'}, {176, U'░'}, {177, U'▒'},
      {178, U'▓'}, {179, U'│'}, {186, U'║'}, {196, U'─'}, {201, U'╔'},
      {205, U'═'}, {219, U'█'}, {220, U'▄'}, {224, U'α'}, {248, U'°'},
      {254, U'■'}, {255, U' '},
  };
  for (auto [character, glyph] : cases) {
    EXPECT_EQ(cp437::toUnicode(static_cast<std::uint8_t>(character)), glyph)
        << character;
  }
}

TEST(Cp437, EveryGlyphTakesOneColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int c = 0; c < 256; ++c) {
    char32_t glyph = cp437::toUnicode(static_cast<std::uint8_t>(c));
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << c;
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, TypedLettersBecomeTheirPcCharacters) {
  // Every upper character is found again from its glyph (no glyph twice).
  for (int c = 128; c <= 254; ++c) {
    EXPECT_EQ(
        cp437::fromUnicode(cp437::toUnicode(static_cast<std::uint8_t>(c))), c)
        << c;
  }
  EXPECT_EQ(cp437::fromUnicode(U'é'), 130);
  EXPECT_EQ(cp437::fromUnicode(U'Ñ'), 165);
  EXPECT_EQ(cp437::fromUnicode(U'a'), 'a');
  EXPECT_EQ(cp437::fromUnicode(U'€'), std::nullopt);
  EXPECT_EQ(cp437::fromUnicode(U'ł'), std::nullopt);
}

TEST(Cp437, CodePointsOfEveryLengthEncodeAsUtf8) {
  // The widths' edges, and a code point beyond the PC set that the
  // emulated shell screen may still hold.
  const std::pair<char32_t, std::string_view> cases[] = {
      {U'A', "A"},
      {U'\x7F', "\x7F"},
      {U'\x80', "\xC2\x80"},
      {U'é', "\xC3\xA9"},
      {U'\x7FF', "\xDF\xBF"},
      {U'\x800', "\xE0\xA0\x80"},
      {U'▓', "\xE2\x96\x93"},
      {U'\xFFFF', "\xEF\xBF\xBF"},
      {U'\x10000', "\xF0\x90\x80\x80"},
      {U'\x1F600', "\xF0\x9F\x98\x80"},
  };
  for (const auto& [codePoint, bytes] : cases) {
    std::string out = "x";
    cp437::appendUtf8(out, codePoint);
    EXPECT_EQ(out, "x" + std::string(bytes)) << static_cast<int>(codePoint);
  }
}

}  // namespace
}  // namespace golf
