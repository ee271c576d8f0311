// The lock under which a program re-reads a data file and writes its change
// back, so that two programs ending a round at the same time do not each
// write what they read before the other's change. The lock is the
// directory that holds the file (the target's, for a symbolic link),
// flocked whole: it leaves nothing behind, and a killed holder's lock goes
// with its process.
#pragma once

#include <functional>
#include <string>

namespace golf::files {

// Runs `change` holding the lock of the file `path`, waiting as long as
// another program holds it. Throws FatalError ("cannot lock <path>: why")
// when the directory cannot be opened or locked.
void withLock(const std::string& path, const std::function<void()>& change);

}  // namespace golf::files
