// The Debian package that ./package builds (./test builds it before the
// tests run), and the same package unpacked into a temporary root, as a
// user might try it before installing it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "assets/Shell.h"

namespace golf::package {

namespace fs = std::filesystem;

std::string firstLine(const std::string& text);
fs::path packageFile();

// Every path the package holds, and where each link points ("" for a
// file or a directory).
std::map<std::string, std::string> contents(const fs::path& deb);

// A manual page as man shows it, MANWIDTH columns wide, neither hyphenated
// nor justified.
std::string rendered(const fs::path& page, int width = 80);
// One section of a rendered page: from its heading to the next one.
std::string section(const std::string& page, const std::string& heading);
// The text with every run of blanks and line ends made one blank.
std::string flat(const std::string& text);

class Package : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string field(const std::string& name);
  fs::path deb_;
};

class Extracted : public Package {
 protected:
  void SetUp() override;
  fs::path usr() const { return root_.path() / "usr"; }
  fs::path man6() const { return usr() / "share" / "man" / "man6"; }
  testing::TempDir root_;
  testing::TempDir home_;
};

}  // namespace golf::package
