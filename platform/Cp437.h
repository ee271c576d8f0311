// The IBM PC character set as Unicode: how a cell's character is drawn (on a
// UTF-8 terminal or in a page), and which character a typed letter stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace golf::cp437 {

// The glyph of a code-page-437 character. 0 and 255 are blanks; 1..31 and
// 127 are the PC's picture characters, not control codes.
char32_t toUnicode(std::uint8_t character);

// The code-page-437 character of a typed code point: ASCII as it is, other
// letters and signs when the PC set has them (e.g. U+00E9 is 130), nothing
// otherwise.
std::optional<std::uint8_t> fromUnicode(char32_t codePoint);

// The UTF-8 bytes of any code point, appended to `out`.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace golf::cp437
