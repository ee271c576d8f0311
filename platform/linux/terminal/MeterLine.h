// The visible meter on the user's terminal, outside the game's 80x25 cells:
// on the first row below them when the terminal has one, else in the nine
// columns right of them (after one blank column) when it has ten to spare,
// else nowhere. A note is a label, its number and a bar as long as the
// note is high on its ladder; a sample is its name.
//
// Only the cells outside the game's are written, so the game's cells and
// the moments they are shown stay as they are without the meter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/terminal/MeterSchedule.h"

namespace golf {

enum class MeterPlace { None, Below, Right };

inline constexpr int meterColumnWidth = 9;

MeterPlace meterPlace(int terminalRows, int terminalColumns);

// The row below the game: 80 cells.
std::u32string meterRow(const MeterView& view);
// The columns right of the game: one string of meterColumnWidth cells per
// game row.
std::vector<std::u32string> meterColumn(const MeterView& view);

class MeterLine {
 public:
  MeterSchedule& schedule() { return schedule_; }

  // The first instant after `now` at which the drawing changes; nothing
  // when the terminal has no room for it (then nothing is drawn either).
  std::optional<TimePoint> nextChange(TimePoint now);
  // Writes what is shown at `now` into the terminal library's screen; the
  // caller sends it to the terminal.
  void draw(TimePoint now);

 private:
  MeterSchedule schedule_;
};

}  // namespace golf
