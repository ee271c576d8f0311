/*
 * Cuts text into lines at each LF and joins lines with CR LF, so a last line without an end gains
 * one.
 */
#include "core/TextFile.h"

namespace golf {

std::vector<std::string> splitLines(std::string_view content) {
  std::vector<std::string> lines;
  while (!content.empty()) {
    const auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // CR is dropped only before an LF: a final "a\r" keeps it.
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += "\r\n";
  }
  return content;
}

}  // namespace golf
