// Running the installed pieces (scripts, the player, the generator) as a
// user would, in throw-away directories.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/Paths.h"

namespace golf::testing {

struct Outcome {
  int status = -1;  // exit status, or -1 when the command did not exit
  std::string out;
  std::string err;
};

// Runs `command` through /bin/sh with standard input from /dev/null.
Outcome runShell(const std::string& command);

// The text quoted for the shell.
std::string quoted(const std::string& text);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace golf::testing
