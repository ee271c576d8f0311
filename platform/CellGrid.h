// The 80x25 cells the game has put, as a backend holds them: what cellAt
// reads back, and what the terminal or the page is made to show.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/Platform.h"

namespace golf {

struct CellGrid {
  std::array<Cell, screenRows * screenColumns> cells{};

  static int index(int row, int column) {
    return (row - 1) * screenColumns + (column - 1);
  }
  Cell& at(int row, int column) { return cells[index(row, column)]; }
  const Cell& at(int row, int column) const {
    return cells[index(row, column)];
  }
  void fill(std::uint8_t attribute) { cells.fill(Cell{' ', attribute}); }
  void scrollUp(std::uint8_t attribute) {
    std::copy(cells.begin() + screenColumns, cells.end(), cells.begin());
    std::fill(cells.end() - screenColumns, cells.end(), Cell{' ', attribute});
  }
};

}  // namespace golf
