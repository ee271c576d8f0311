/*
 * Runs a callback under an exclusive flock on the directory that holds the resolved file, and
 * releases it by closing the descriptor.
 */
#include "platform/linux/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Platform.h"
#include "platform/linux/files/Files.h"

namespace golf::files {

namespace {

// Closes the directory, and with it lets the lock go, however `change`
// ends.
class LockedDirectory {
 public:
  explicit LockedDirectory(int fd) : fd_(fd) {}
  LockedDirectory(const LockedDirectory&) = delete;
  LockedDirectory& operator=(const LockedDirectory&) = delete;
  ~LockedDirectory() { close(fd_); }

 private:
  int fd_;
};

}  // namespace

void withLock(const std::string& path, const std::function<void()>& change) {
  const std::filesystem::path target(resolveTarget(path));
  const std::string directory = target.parent_path().string();
  const auto failed = [&path](int error) {
    return FatalError("cannot lock " + path + ": " + std::strerror(error));
  };
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw failed(errno);
  // Owns the descriptor before the first flock, so a failed lock closes it too.
  LockedDirectory held(fd);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) throw failed(errno);
  }
  // The lock belongs to this open() of the directory, so a nested withLock on the same directory
  // would wait for itself.
  change();
}

}  // namespace golf::files
