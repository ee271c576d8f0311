/*
 * Turns the screen rows that were written to into lines of UTF-8 text. written() and scrolledUp()
 * keep one mark per row and one per picture cell in step with the screen; the characters are not
 * stored but fetched from the platform when readWritten() runs. keepShown() and take() both read
 * through it, and as it clears the row marks, a row comes up again only after a new non-blank
 * write.
 */
#include "core/SpokenRows.h"

#include <string_view>

#include "platform/Cp437.h"

namespace golf {

namespace {

constexpr std::string_view textSigns = " .,:;!?'\"`<>()/+-=%&*#$@";

bool isAsciiLetterOrDigit(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// The letters and numbers of the PC set beyond ASCII: the accented
// letters, the Greek ones, the superscripts n and 2. Its currency signs,
// box and block characters and the symbols of 1..31 are none.
bool isOtherLetterOrDigit(std::uint8_t c) {
  return (c >= 0x80 && c <= 0x9A) || (c >= 0x9F && c <= 0xA7) ||
         (c >= 0xE0 && c <= 0xEB) || c == 0xED || c == 0xEE || c == 0xFC ||
         c == 0xFD;
}

bool isLetterOrDigit(std::uint8_t c) {
  return isAsciiLetterOrDigit(c) || isOtherLetterOrDigit(c);
}

bool isText(std::uint8_t c) {
  return isLetterOrDigit(c) ||
         textSigns.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string utf8Character(std::uint8_t character) {
  std::string out;
  cp437::appendUtf8(out, cp437::toUnicode(character));
  return out;
}

std::string spokenRow(const std::string& characters,
                      const std::bitset<screenColumns>& picture) {
  std::string line;
  std::string piece;
  bool pieceHasWord = false;
  int blanks = 0;
  auto endPiece = [&] {
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    if (pieceHasWord) {
      if (!line.empty()) line += ' ';
      line += piece;
    }
    piece.clear();
    pieceHasWord = false;
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    auto c = static_cast<std::uint8_t>(characters[i]);
    if (i < picture.size() && picture[i]) c = ' ';
    if (!isText(c)) c = ' ';
    if (c == ' ') {
      ++blanks;
      // Acts on exactly the second blank, so a longer run closes the piece once; the first blank
      // is already in the piece and endPiece strips it. "A  --  B" gives the pieces A, -- and B,
      // and is read as "A B".
      if (blanks == 2) endPiece();
      if (blanks == 1 && !piece.empty()) piece += ' ';
      continue;
    }
    blanks = 0;
    pieceHasWord = pieceHasWord || isLetterOrDigit(c);
    cp437::appendUtf8(piece, cp437::toUnicode(c));
  }
  endPiece();
  return line;
}

void SpokenRows::written(int row, int column, std::uint8_t character,
                         bool picture) {
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
    return;
  }
  const auto r = static_cast<std::size_t>(row - 1);
  if (character != ' ') written_[r] = true;
  // Stored for blanks too, so a picture cell overwritten as plain text becomes readable again.
  picture_[r][static_cast<std::size_t>(column - 1)] = picture;
}

void SpokenRows::scrolledUp() {
  // The marks go up with the rows they belong to; the top row's are gone.
  written_ >>= 1;
  // Goes from the top down, so each row is copied before it is overwritten.
  for (std::size_t r = 0; r + 1 < picture_.size(); ++r) {
    picture_[r] = picture_[r + 1];
  }
  picture_.back().reset();
}

std::vector<std::string> SpokenRows::readWritten(const Platform& platform) {
  std::vector<std::string> lines;
  for (int row = 1; row <= screenRows; ++row) {
    const auto r = static_cast<std::size_t>(row - 1);
    if (!written_[r]) continue;
    std::string characters;
    for (int column = 1; column <= screenColumns; ++column) {
      characters += static_cast<char>(platform.cellAt(row, column).character);
    }
    std::string line = spokenRow(characters, picture_[r]);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  // The picture marks stay: a later write to one cell has the whole row read again, and its old
  // picture cells must still count as blanks.
  written_.reset();
  return lines;
}

void SpokenRows::keepShown(const Platform& platform) {
  if (written_.none()) return;
  for (std::string& line : readWritten(platform)) {
    kept_.push_back(std::move(line));
  }
}

std::vector<std::string> SpokenRows::take(const Platform& platform) {
  std::vector<std::string> lines = std::move(kept_);
  // A moved-from vector has no promised content, so it is emptied before the next pause adds to
  // it.
  kept_.clear();
  for (std::string& line : readWritten(platform)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace golf
