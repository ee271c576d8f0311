// Whole-file reads and writes for the game's data files. A write goes to a
// temporary file beside the target, is flushed to the disk and then
// renamed over the old file, so a crash or a full disk leaves either the
// old content or the new one; a failure removes the temporary file and
// throws FatalError naming the file and the reason.
#pragma once

#include <optional>
#include <string>

namespace golf::files {

// The whole content, or nothing when the file cannot be opened or read.
std::optional<std::string> readWhole(const std::string& path);
void replaceWhole(const std::string& path, const std::string& content);
void renameFile(const std::string& from, const std::string& to);

}  // namespace golf::files
