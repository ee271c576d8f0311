// How fast the command shell's emulated screen takes a program's output:
// lines of text and colour changes written in the chunks a pseudo-terminal
// read returns, each chunk followed by the copy into the game's cells that
// precedes a screen update. Prints the rate in megabytes and lines per
// second.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/CellGrid.h"
#include "platform/linux/shell/EmulatedScreen.h"

int main() {
  using Clock = std::chrono::steady_clock;
  golf::CellGrid grid;
  grid.fill(0x07);
  golf::EmulatedScreen screen(grid, 3, 1);

  std::string output;
  int lines = 0;
  while (output.size() < 8 * 1024 * 1024) {
    output += "\x1b[3" + std::to_string(lines % 8) + "mline " +
              std::to_string(lines) +
              "\x1b[0m the quick brown fox jumps over the lazy dog ╔═╗\r\n";
    ++lines;
  }
  constexpr std::size_t chunk = 16384;
  auto start = Clock::now();
  for (std::size_t at = 0; at < output.size(); at += chunk) {
    std::size_t n = std::min(chunk, output.size() - at);
    screen.write(output.data() + at, n);
    screen.copyTo(grid);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("shell screen: %.1f MB/s, %.0f lines/s (%zu bytes, %d lines)\n",
              static_cast<double>(output.size()) / 1e6 / seconds,
              lines / seconds, output.size(), lines);
  return 0;
}
