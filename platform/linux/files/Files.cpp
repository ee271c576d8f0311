#include "platform/linux/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "platform/linux/files/RegularFile.h"

namespace golf::files {
namespace {

constexpr const char* temporarySuffix = ".tmp";
// As the kernel's own limit on the links in one path.
constexpr int maxLinkHops = 40;

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory == "/") return "/" + name;
  return directory + "/" + name;
}

// Not an errno: the reason a write refuses a target that is not a file.
constexpr int notRegular = -1;

[[noreturn]] void fail(const std::string& what, int error) {
  throw FatalError(what + ": " +
                   (error == notRegular ? std::string("not a regular file")
                                        : std::strerror(error)));
}

// Makes a rename in `directory` survive a crash. File systems that cannot
// sync a directory say EINVAL; the rename itself has happened then.
int syncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (fsync(fd) != 0 && errno != EINVAL) error = errno;
  ::close(fd);
  return error;
}

bool writeAll(int fd, const std::string& content) {
  const char* at = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The name of a file this writer's temporaries would replace, when `name`
// is ".<file>.<digits>.<digits>.tmp"; empty otherwise.
std::string temporaryOf(const std::string& name) {
  const std::size_t suffix = std::strlen(temporarySuffix);
  if (name.size() <= suffix + 1 || name[0] != '.' ||
      name.compare(name.size() - suffix, suffix, temporarySuffix) != 0) {
    return {};
  }
  std::string stem = name.substr(1, name.size() - suffix - 1);
  for (int part = 0; part < 2; ++part) {
    std::size_t dot = stem.rfind('.');
    if (dot == std::string::npos || !allDigits(stem.substr(dot + 1))) {
      return {};
    }
    stem.resize(dot);
  }
  return stem;
}

// A new temporary file beside `target`, open for writing and locked for as
// long as it stays open.
int createTemporary(const std::string& target, const std::string& what,
                    std::string& temporary) {
  static std::atomic<unsigned> serial{0};
  const std::string directory = directoryOf(target);
  for (int attempt = 0;; ++attempt) {
    temporary = joined(
        directory, "." + baseOf(target) + "." + std::to_string(getpid()) + "." +
                       std::to_string(serial++) + temporarySuffix);
    // 0666 less the user's umask, as for any new file.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
    if (fd < 0) {
      if (errno != EEXIST || attempt > 100) fail(what, errno);
      continue;
    }
    struct stat st {};
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0) {
      int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      fail(what, error);
    }
    // Another program's clean-up took it between its creation and the
    // lock: it is no longer in the directory, so take another.
    if (st.st_nlink == 0) {
      ::close(fd);
      if (attempt > 100) fail(what, EEXIST);
      continue;
    }
    return fd;
  }
}

// Writes, flushes and places the temporary file: `place` renames or links
// it to its final name and returns 0 or an errno. The lock is held until
// the temporary name is gone.
template <typename Place>
int writeTemporary(int fd, const std::string& content, Place&& place) {
  int error = 0;
  if (!writeAll(fd, content)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) error = place();
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Whether this user may replace the file at `target`: a file without any
// write bit is kept as it is, even by root, who could otherwise rename
// over anything.
int writableError(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // A pipe or a device (a link to /dev/zero) is never replaced by a file.
  if (!S_ISREG(st.st_mode)) return notRegular;
  if ((st.st_mode & 0222) == 0) return EACCES;
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

void removeIfUnlocked(const std::string& path, int& removed) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {
  }, named{};
  if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
      ::unlink(path.c_str()) == 0) {
    ++removed;
  }
  ::close(fd);
}

// The entries of a directory (nothing when it cannot be read).
std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> out;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return out;
  while (dirent* entry = readdir(dir)) out.emplace_back(entry->d_name);
  closedir(dir);
  return out;
}

// resolveTarget, failing with `what` as the message's start.
std::string resolvedFor(const std::string& path, const std::string& what) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) break;  // a file still to be made
      fail(what, errno);
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == maxLinkHops) fail(what, ELOOP);
    std::vector<char> link(static_cast<std::size_t>(PATH_MAX) + 1);
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
    if (n < 0) fail(what, errno);
    std::string next(link.data(), static_cast<std::size_t>(n));
    if (next.empty()) fail(what, ENOENT);
    target = next[0] == '/' ? next : joined(directoryOf(target), next);
  }
  char* directory = ::realpath(directoryOf(target).c_str(), nullptr);
  if (directory == nullptr) fail(what, errno);
  std::string resolved = joined(directory, baseOf(target));
  std::free(directory);
  return resolved;
}

// Gives the file `from` the first free backup name of `target`
// (<target>.bak, <target>.bak.1, ...) in `backup`: a hard link, which never
// replaces a name already there, or on a file system without hard links a
// rename to a name looked at first (`from` is gone then). 0 or an errno.
int placeAsBackup(const std::string& from, const std::string& target,
                  std::string& backup) {
  for (int n = 0; n < Platform::maxBackups; ++n) {
    backup = target + ".bak" + (n == 0 ? "" : "." + std::to_string(n));
    if (::link(from.c_str(), backup.c_str()) == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
      return errno;
    }
    struct stat st {};
    if (::lstat(backup.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), backup.c_str()) == 0 ? 0 : errno;
  }
  return EEXIST;
}

}  // namespace

std::string resolveTarget(const std::string& path) {
  return resolvedFor(path, "cannot follow " + path);
}

std::optional<std::string> readWhole(const std::string& path,
                                     std::size_t limit) {
  RegularFileRead read = readRegularFile(path, limit);
  if (read.outcome == RegularFileRead::Outcome::Read) {
    return std::move(read.content);
  }
  if (read.outcome == RegularFileRead::Outcome::CannotOpen &&
      read.error == ENOENT) {
    return std::nullopt;
  }
  throw FatalError("cannot read " + path + ": " + read.reason());
}

std::size_t readLimitFor(const std::string& path) {
  const std::string name = baseOf(path);
  // The sound player's command and its line end.
  if (name == "kavrin.cfg") return longestCommandLine + 2;
  // Three short lines a course, and a page of 80x25: a few hundred bytes
  // either, so this is far more than any edit of them would make.
  if (name == "kavrin.sav" || name == "kavrin.txt") return 64 * 1024;
  return 1024 * 1024;
}

void replaceWhole(const std::string& path, const std::string& content) {
  const std::string what = "cannot write " + path;
  const std::string target = resolvedFor(path, what);
  if (int error = writableError(target)) fail(what, error);

  std::string temporary;
  int fd = createTemporary(target, what, temporary);
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Keep the permissions the user gave the file.
    fchmod(fd, old.st_mode & 07777);
  }
  int error = writeTemporary(fd, content, [&] {
    return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
  });
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail(what, error);
  }
  error = syncDirectory(directoryOf(target));
  if (error != 0) fail(what, error);
}

std::string keepBackup(const std::string& path, const std::string& content) {
  const std::string what = "cannot keep a backup of " + path;
  const std::string target = resolvedFor(path, what);
  std::string temporary;
  int fd = createTemporary(target + ".bak", what, temporary);
  std::string backup;
  int error = writeTemporary(
      fd, content, [&] { return placeAsBackup(temporary, target, backup); });
  ::unlink(temporary.c_str());
  if (error != 0) fail(what, error);
  error = syncDirectory(directoryOf(target));
  if (error != 0) fail(what, error);
  return backup;
}

std::string replaceKeepingOld(const std::string& path,
                              const std::string& content) {
  const std::string target = resolvedFor(path, "cannot write " + path);
  // What cannot be replaced is not set aside either.
  if (int error = writableError(target)) fail("cannot write " + path, error);
  const std::string what = "cannot keep " + path + " as a backup";
  std::string backup;
  if (int error = placeAsBackup(target, target, backup)) fail(what, error);
  if (int error = syncDirectory(directoryOf(target))) fail(what, error);
  replaceWhole(path, content);
  return backup;
}

int removeStaleTemporaries(const std::vector<std::string>& paths) {
  int removed = 0;
  auto clearBeside = [&](const std::string& path) {
    const std::string directory = directoryOf(path);
    const std::string base = baseOf(path);
    for (const std::string& name : entriesOf(directory)) {
      const std::string of = temporaryOf(name);
      if (!of.empty() && (of == base || of == base + ".bak")) {
        removeIfUnlocked(joined(directory, name), removed);
      }
    }
  };
  for (const std::string& path : paths) {
    clearBeside(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    // A data file kept elsewhere has its temporaries beside its target.
    try {
      clearBeside(resolveTarget(path));
    } catch (const FatalError&) {
    }
  }
  return removed;
}

}  // namespace golf::files
