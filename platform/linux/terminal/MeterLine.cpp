// Turns the meter's current view into text cells and writes them to the curses screen. The window
// size, read anew on each call, picks the place, and the place picks one wide row or a narrow
// column; both scale their bar with the same helper. Each layout is padded to its full size, so a
// new drawing covers the one before it in the same place.
#define NCURSES_WIDECHAR 1
#include "platform/linux/terminal/MeterLine.h"

#include <curses.h>

#include <algorithm>
#include <string_view>

namespace golf {
namespace {

constexpr int rightGap = 1;     // blank columns between the game and the meter
// Counted from 1, unlike barColumnAt, which counts from 0.
constexpr int barRowFrom = 4;   // the column's bar takes game rows 4..25
constexpr int barColumnAt = 3;  // and columns 3..5 of its nine
constexpr int barColumnWidth = 3;

// How many of `cells` a note fills: one for the ladder's lowest note, all
// of them for its highest.
int filled(const MeterView& view, int cells) {
  const MeterDescription& ladder = meterLadder(view.ladder);
  int note = std::clamp(view.note, ladder.lowest, ladder.highest);
  // The division rounds down, and the ladder's highest must lie above its lowest. With 22 cells
  // and a span of 10, a note 5 above the lowest fills 1 + 5 * 21 / 10 = 11.
  return 1 + (note - ladder.lowest) * (cells - 1) /
                 (ladder.highest - ladder.lowest);
}

std::u32string ascii(std::string_view text) {
  return std::u32string(text.begin(), text.end());
}

// Also cuts text longer than `width`, which keeps long sample names inside the meter.
std::u32string padded(std::u32string text, std::size_t width) {
  text.resize(width, U' ');
  return text;
}

std::u32string rightAligned(const std::u32string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return std::u32string(width - text.size(), U' ') + text;
}

}  // namespace

// Below wins when both fit: 26 by 90 gives Below, 25 by 90 Right, 25 by 89 None.
MeterPlace meterPlace(int terminalRows, int terminalColumns) {
  if (terminalRows > screenRows && terminalColumns >= screenColumns) {
    return MeterPlace::Below;
  }
  if (terminalRows >= screenRows &&
      terminalColumns >= screenColumns + rightGap + meterColumnWidth) {
    return MeterPlace::Right;
  }
  return MeterPlace::None;
}

std::u32string meterRow(const MeterView& view) {
  std::u32string row;
  switch (view.kind) {
    case MeterView::Kind::Blank:
      break;
    case MeterView::Kind::Sample:
      row = U"sound: " + ascii(view.sample);
      break;
    case MeterView::Kind::Note: {
      row = padded(ascii(meterLadder(view.ladder).name), 5) + U" " +
            rightAligned(ascii(std::to_string(view.note)), 2) + U" ";
      // Label and number usually take 5 + 1 + 2 + 1 = 9 cells, leaving 71; a wider number shortens
      // the bar.
      int bar = screenColumns - static_cast<int>(row.size());
      int full = filled(view, bar);
      row += std::u32string(static_cast<std::size_t>(full), U'█');
      row += std::u32string(static_cast<std::size_t>(bar - full), U'░');
      break;
    }
  }
  return padded(std::move(row), screenColumns);
}

std::vector<std::u32string> meterColumn(const MeterView& view) {
  std::vector<std::u32string> rows(screenRows,
                                   std::u32string(meterColumnWidth, U' '));
  switch (view.kind) {
    case MeterView::Kind::Blank:
      break;
    case MeterView::Kind::Sample:
      rows[0] = padded(U"sound", meterColumnWidth);
      rows[1] = padded(ascii(view.sample), meterColumnWidth);
      break;
    case MeterView::Kind::Note: {
      rows[0] = padded(ascii(meterLadder(view.ladder).name), meterColumnWidth);
      rows[1] = padded(
          rightAligned(ascii(std::to_string(view.note)), barColumnAt + 2),
          meterColumnWidth);
      int bar = screenRows - barRowFrom + 1;
      int full = filled(view, bar);
      for (int i = 0; i < bar; ++i) {
        // The bar grows from the bottom: with 11 of 22 full, i = 11 to 21 are solid.
        char32_t shown = i >= bar - full ? U'█' : U'░';
        std::u32string& row =
            rows[static_cast<std::size_t>(barRowFrom - 1 + i)];
        std::fill_n(row.begin() + barColumnAt, barColumnWidth, shown);
      }
      break;
    }
  }
  return rows;
}

std::optional<TimePoint> MeterLine::nextChange(TimePoint now) {
  // Asked even when there is no room, because asking also moves the notes heard by `now` out of
  // the queue.
  std::optional<TimePoint> next = schedule_.nextChange(now);
  if (meterPlace(LINES, COLS) == MeterPlace::None) return std::nullopt;
  return next;
}

void MeterLine::draw(TimePoint now) {
  MeterView view = schedule_.at(now);
  auto put = [](int y, int x, const std::u32string& text) {
    std::wstring wide(text.begin(), text.end());
    // The last cell of the terminal reports an error (the cursor cannot
    // move past it) but is drawn all the same.
    mvwaddnwstr(stdscr, y, x, wide.c_str(), static_cast<int>(wide.size()));
  };
  // Keeps attributes left on the window from colouring the meter.
  wattrset(stdscr, A_NORMAL);
  switch (meterPlace(LINES, COLS)) {
    case MeterPlace::None:
      return;
    case MeterPlace::Below:
      // Curses counts rows from 0, so screenRows is the first row below the game.
      put(screenRows, 0, meterRow(view));
      return;
    case MeterPlace::Right: {
      std::vector<std::u32string> rows = meterColumn(view);
      for (int y = 0; y < screenRows; ++y) {
        put(y, screenColumns + rightGap, rows[static_cast<std::size_t>(y)]);
      }
      return;
    }
  }
}

}  // namespace golf
