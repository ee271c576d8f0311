// What a player who does not see the screen hears of it: the rows the
// console screen wrote since the last key wait, each read as one line.
//
// A row is read from its cells as they stand when it is said. Only text is
// read: letters, digits and the signs of the game's texts; box and block
// characters, the pictures' symbols and any cell drawn as part of a
// picture (the letters of "OUT OF BOUNDS" down a hole's side) count as
// blanks. A run of two or more blanks parts a row into pieces; a piece
// with no letter or digit in it is left out, and the pieces left are
// joined by one blank. A row with nothing left is not said.
//
// What stands on the screen while the program pauses (a message shown for
// a moment, then wiped) is kept as it was shown, and said at the next wait
// before the rows written after it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace golf {

// One row as it is read, in UTF-8: `characters` its 80 code-page-437
// cells, `picture` the cells drawn as part of a picture.
std::string spokenRow(const std::string& characters,
                      const std::bitset<screenColumns>& picture = {});

// A code-page-437 character as UTF-8.
std::string utf8Character(std::uint8_t character);

class SpokenRows {
 public:
  // A cell the console screen wrote, with the same content or not. A
  // blank written over a row (a part of it erased) does not make it a row
  // to say again: what is left of it was said already.
  void written(int row, int column, std::uint8_t character, bool picture);
  // The screen moved up by a row; the new last row is blank.
  void scrolledUp();
  // The program pauses: what the written rows show now is kept to be said.
  void keepShown(const Platform& platform);
  // What is to be said now: what was kept, then the written rows as they
  // stand, in reading order. Nothing is written or kept any more after it.
  std::vector<std::string> take(const Platform& platform);

 private:
  std::vector<std::string> readWritten(const Platform& platform);

  std::bitset<screenRows> written_;
  std::array<std::bitset<screenColumns>, screenRows> picture_{};
  std::vector<std::string> kept_;
};

}  // namespace golf
