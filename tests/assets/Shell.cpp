/*
 * Runs shell commands for the tests, passing both output streams through files in a temporary
 * directory that is removed once they are read back.
 */
#include "assets/Shell.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace golf::testing {

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      // Single quotes allow no escapes inside, so close, add an escaped quote and reopen: it's
      // becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// A file that cannot be opened reads as empty, with no error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Outcome runShell(const std::string& command) {
  TempDir capture;
  const auto out = capture.path() / "out";
  const auto err = capture.path() / "err";
  // The parentheses make the redirections cover all of "a && b", not just b.
  const std::string line = "( " + command + " ) </dev/null >" +
                           quoted(out.string()) + " 2>" + quoted(err.string());
  const int raw = std::system(line.c_str());
  Outcome outcome;
  // Otherwise status keeps its -1.
  if (raw != -1 && WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
  outcome.out = readFile(out);
  outcome.err = readFile(err);
  return outcome;
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "golf-assets-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so pattern must be writable.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace golf::testing
