// Whole-file reads and writes for the game's data files. A write goes to a
// temporary file beside the target (beside a symbolic link's target), is
// flushed to the disk and then renamed over the old file, so a crash or a
// full disk leaves either the old content or the new one; a failure
// removes the temporary file and throws FatalError naming the file and the
// reason.
//
// A temporary file is named ".<name>.<pid>.<serial>.tmp" and is locked
// (flock) from its creation until it has been renamed, so one that can be
// locked is debris of a writer that was killed: removeStaleTemporaries
// clears it away. The pid in the name proves nothing (ids are reused, and
// another namespace may hold the same one).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace golf::files {

// The whole content, or nothing when there is no such file. A file that is
// there but cannot be read throws FatalError ("cannot read <path>: why"):
// also one that is not a regular file (a pipe, a device, a directory) or
// holds more than `limit` bytes, both found out without waiting or reading
// it all.
std::optional<std::string> readWhole(const std::string& path,
                                     std::size_t limit);
// The most the game takes of the data file at `path` (by its name): what
// its content can sensibly be, many times over.
std::size_t readLimitFor(const std::string& path);
// A file without any write bit, or one this user may not write, is not
// replaced (EACCES), also for root; nor is anything but a regular file.
void replaceWhole(const std::string& path, const std::string& content);
// Replaces the file at `path` as replaceWhole does, after keeping it as
// it stands, unread, as the first of <target>.bak, <target>.bak.1, ...
// that does not exist (a hard link to it, so nothing is copied, however
// large). What replaceWhole would refuse is refused before anything is
// kept. Returns the backup's path.
std::string replaceKeepingOld(const std::string& path,
                              const std::string& content);
// Writes `content` as the first of <target>.bak, <target>.bak.1, ... that
// does not exist, where <target> is `path` with a symbolic link resolved.
// Returns the backup's path.
std::string keepBackup(const std::string& path, const std::string& content);

// Removes the temporary files of writes of these files and of their
// backups that no writer holds any more: beside each file, and beside its
// target when it is a symbolic link. Returns how many.
int removeStaleTemporaries(const std::vector<std::string>& paths);

// `path` with every symbolic link of its last component followed (also to
// a target that does not exist yet) and its directory made absolute.
// Throws FatalError when it cannot be resolved.
std::string resolveTarget(const std::string& path);

}  // namespace golf::files
