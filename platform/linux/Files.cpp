/*
 * Reads whole files and replaces them by way of a temporary file and a rename. replaceWhole writes
 * and flushes the temporary file first, renames it over the target and then syncs the directory;
 * this order is what keeps a half-written file from appearing under the real name. The temporary
 * lies in the target's directory because rename does not work across file systems. Helpers report
 * errors through errno or as a number, and fail turns them into FatalError.
 */
#include "platform/linux/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Platform.h"

namespace golf::files {
namespace {

// "data/scores" gives "data", "/scores" gives "/", and a bare "scores" gives ".", so the result
// can be opened as a directory.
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

[[noreturn]] void fail(const std::string& what, int error) {
  throw FatalError(what + ": " + std::strerror(error));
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

// write may take only part of the data, so the loop goes on from where it stopped. On false, errno
// holds the reason.
bool writeAll(int fd, const std::string& content) {
  const char* at = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // A write of nothing sets no errno, yet the caller reads one, so a full disk is reported.
      errno = ENOSPC;
      return false;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// An empty file gives an empty string, which differs from the nullopt of a failure.
std::optional<std::string> readWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

// For "data/scores" the temporary is named like "data/.scores.4711.0.tmp", from the process id and
// a counter that also keeps threads apart.
void replaceWhole(const std::string& path, const std::string& content) {
  const std::string what = "cannot write " + path;
  const std::string directory = directoryOf(path);
  static std::atomic<unsigned> serial{0};

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = (directory == "." ? std::string() : directory + "/") + "." +
                baseOf(path) + "." + std::to_string(getpid()) + "." +
                std::to_string(serial++) + ".tmp";
    // 0666 less the user's umask, as for any new file.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                0666);
    // A name already taken is tried again with the next serial number; other errors, or too many
    // taken names, end the loop.
    if (fd < 0 && (errno != EEXIST || attempt > 100)) fail(what, errno);
  }

  int error = 0;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Keep the permissions the user gave the file.
    fchmod(fd, old.st_mode & 07777);
  }
  if (!writeAll(fd, content)) error = errno;
  // The data must be on the disk before the rename, or a crash could leave the new name on an
  // incomplete file. The first error is kept and the later steps are skipped, but the file is
  // closed in either case.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail(what, error);
  }
  error = syncDirectory(directory);
  // The rename has happened by now, so `path` already holds the new content when this throws.
  if (error != 0) fail(what, error);
}

void renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    fail("cannot rename " + from + " to " + to, errno);
  }
  int error = syncDirectory(directoryOf(to));
  if (error != 0) fail("cannot rename " + from + " to " + to, error);
}

}  // namespace golf::files
