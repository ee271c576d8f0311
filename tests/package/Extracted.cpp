#include "package/Extracted.h"

#include <sstream>

#include "support/Paths.h"

namespace golf::package {

using testing::quoted;
using testing::runShell;

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

fs::path packageFile() {
  const auto arch = runShell("dpkg --print-architecture");
  return fs::path(testing::packageDir()) /
         ("kavrin_" + testing::projectVersion() + "_" + firstLine(arch.out) +
          ".deb");
}

std::map<std::string, std::string> contents(const fs::path& deb) {
  const auto listing = runShell("dpkg-deb -c " + quoted(deb.string()));
  EXPECT_EQ(listing.status, 0) << listing.err;
  std::map<std::string, std::string> paths;
  std::istringstream in(listing.out);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" ./");
    if (at == std::string::npos) continue;
    // Skips the blank and the dot: a line ending in " ./usr/games/tolvek -> kavrin" gives the path
    // "/usr/games/tolvek" and the target "kavrin".
    std::string path = line.substr(at + 2);
    std::string target;
    const auto arrow = path.find(" -> ");
    if (arrow != std::string::npos) {
      target = path.substr(arrow + 4);
      path.resize(arrow);
    }
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    paths[path] = target;
  }
  return paths;
}

std::string rendered(const fs::path& page, int width) {
  // As a reader in a UTF-8 locale sees it, whatever the test's locale.
  const auto shown = runShell(
      "LC_ALL=C.UTF-8 MANWIDTH=" + std::to_string(width) +
      " MANPAGER=cat PAGER=cat man --nh --nj -l " + quoted(page.string()));
  EXPECT_EQ(shown.status, 0) << page << ": " << shown.err;
  EXPECT_EQ(shown.err, "") << page;
  return shown.out;
}

std::string section(const std::string& page, const std::string& heading) {
  const auto start = page.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  // The 2 counts the line ends around the heading, so the search begins on the section's first
  // line. The result keeps its last line end, runs to the end of the page for the last section,
  // and is empty if the heading is not found.
  std::size_t end = start + heading.size() + 2;
  // The next heading starts a line with a capital letter.
  while ((end = page.find('\n', end)) != std::string::npos &&
         !(end + 1 < page.size() && page[end + 1] >= 'A' &&
           page[end + 1] <= 'Z')) {
    ++end;
  }
  return page.substr(
      start + 1, end == std::string::npos ? std::string::npos : end - start);
}

// Leading blanks vanish, but a trailing run stays as one blank.
std::string flat(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

void Package::SetUp() {
  deb_ = packageFile();
  ASSERT_TRUE(fs::exists(deb_))
      << deb_ << " is missing: ./package builds it (./test runs it)";
}

std::string Package::field(const std::string& name) {
  const auto run =
      runShell("dpkg-deb -f " + quoted(deb_.string()) + " " + quoted(name));
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

void Extracted::SetUp() {
  Package::SetUp();
  // A failed ASSERT in Package::SetUp returns from that function alone, so without this check the
  // unpacking would go on with no package.
  if (HasFatalFailure()) return;
  const auto run = runShell("dpkg-deb -x " + quoted(deb_.string()) + " " +
                            quoted(root_.path().string()));
  ASSERT_EQ(run.status, 0) << run.err;
}

}  // namespace golf::package
