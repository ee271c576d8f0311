// The game's plain text files: lines ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace golf {

// Lines of a file's content, each without its line end. A line end is CR
// LF, or a lone LF; a last line without a line end still counts.
std::vector<std::string> splitLines(std::string_view content);
// Each line followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace golf
