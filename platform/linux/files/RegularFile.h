// Reading a whole file that is meant to be a plain file of modest size: it
// is opened without blocking (a named pipe with no writer must not hold
// the program up), taken only when it is a regular file (not a pipe, a
// device such as /dev/zero, a socket or a directory), and read only up to
// a limit, so that a file that is far too large is refused at once rather
// than read into memory.
#pragma once

#include <cstddef>
#include <string>

namespace golf {

struct RegularFileRead {
  enum class Outcome {
    Read,        // `content` holds the whole file
    CannotOpen,  // `error`: why it could not be opened (ENOENT: not there)
    NotRegular,  // a directory, a pipe, a device or a socket
    TooLarge,    // more than the limit
    CannotRead,  // `error`: why a read failed
  };
  Outcome outcome = Outcome::Read;
  int error = 0;
  bool directory = false;  // for NotRegular
  std::size_t limit = 0;
  std::string content;

  // Why the file was not read, for a message that names it.
  std::string reason() const;
};

RegularFileRead readRegularFile(const std::string& path, std::size_t limit);

}  // namespace golf
