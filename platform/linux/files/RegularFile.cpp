/*
 * Opens a file, checks that it is regular and within the limit, then reads to its end or to one
 * byte past the limit. The outcome starts as Read and changes only when a step fails; once the
 * file is open, all paths meet at one close, where partial content is dropped. reason() later
 * turns the stored outcome, errno and limit into message text.
 */
#include "platform/linux/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace golf {
namespace {

// The limit as a reader would put it: "128 KiB", "64 MiB", else in bytes.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kib = 1024, mib = 1024 * 1024;
  // Only exact multiples are shortened, so 1536 stays "1536 bytes"; MiB goes first, or 1048576
  // would read "1024 KiB".
  if (bytes >= mib && bytes % mib == 0) {
    return std::to_string(bytes / mib) + " MiB";
  }
  if (bytes >= kib && bytes % kib == 0) {
    return std::to_string(bytes / kib) + " KiB";
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string RegularFileRead::reason() const {
  switch (outcome) {
    case Outcome::Read:
      return {};
    case Outcome::CannotOpen:
    case Outcome::CannotRead:
      return std::strerror(error);
    case Outcome::NotRegular:
      return directory ? std::strerror(EISDIR) : "not a regular file";
    case Outcome::TooLarge:
      return "larger than " + sizeText(limit);
  }
  return {};
}

RegularFileRead readRegularFile(const std::string& path, std::size_t limit) {
  RegularFileRead result;
  result.limit = limit;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.outcome = RegularFileRead::Outcome::CannotOpen;
    result.error = errno;
    return result;
  }
  struct stat st {};
  // Asks the descriptor, not the path, so the answer is about the very file that is read.
  if (fstat(fd, &st) != 0) {
    result.outcome = RegularFileRead::Outcome::CannotRead;
    result.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    result.outcome = RegularFileRead::Outcome::NotRegular;
    result.directory = S_ISDIR(st.st_mode);
  } else if (static_cast<std::size_t>(st.st_size) > limit) {
    result.outcome = RegularFileRead::Outcome::TooLarge;
  } else {
    // The size is only a hint: a file that grows meanwhile is read to the
    // limit and one byte past it, no further.
    result.content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
      // A full buffer needs more room, since only a read of 0 proves the end. With a limit of 100
      // and a 100-byte file it grows to 101, and the next read returns 0; a byte arriving there
      // instead makes the file too large.
      if (have == result.content.size()) {
        if (have > limit) break;
        result.content.resize(std::min(limit + 1, have + 8192));
      }
      ssize_t n = ::read(fd, result.content.data() + have,
                         result.content.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.outcome = RegularFileRead::Outcome::CannotRead;
        result.error = errno;
        break;
      }
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    result.content.resize(have);
    if (result.outcome == RegularFileRead::Outcome::Read && have > limit) {
      result.outcome = RegularFileRead::Outcome::TooLarge;
    }
  }
  ::close(fd);
  if (result.outcome != RegularFileRead::Outcome::Read) result.content.clear();
  return result;
}

}  // namespace golf
