// The manual pages as the build makes them: clean for the checker, and
// rendered by man with what a reader looks for in each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/Shell.h"

namespace golf {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::runShell;

fs::path pages() { return fs::path(testing::binDir()).parent_path() / "man"; }

class Manual : public ::testing::TestWithParam<std::string> {};

TEST_P(Manual, PassesTheChecker) {
  const fs::path page = pages() / (GetParam() + ".6");
  ASSERT_TRUE(fs::exists(page)) << page;
  const auto lint =
      runShell("mandoc -T lint -W warning " + quoted(page.string()));
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out + lint.err, "");
}

TEST_P(Manual, RendersWithItsSectionsOptionsAndFiles) {
  const std::string name = GetParam();
  const fs::path page = pages() / (name + ".6.gz");
  const auto shown =
      runShell("LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat man -l " +
               quoted(page.string()));
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  for (const std::string& text :
       {"NAME\n       " + name,
        std::string("SYNOPSIS"),
        std::string("KEYS"),
        std::string("THE HEARD METER"),
        std::string("SOUND"),
        std::string("FILES"),
        std::string("OPTIONS"),
        std::string("--show-meter"),
        std::string("--check-sound"),
        std::string("--help"),
        std::string("EXIT STATUS"),
        std::string("--version"),
        std::string("KAVRIN_SHOW_METER"),
        std::string("--speak"),
        std::string("SPEECH"),
        std::string("KAVRIN_SPEAK"),
        std::string("SPEECHD_ADDRESS"),
        std::string("kavrin.cfg"),
        std::string("wplay"),
        std::string("kavrin ") + testing::projectVersion()}) {
    EXPECT_NE(shown.out.find(text), std::string::npos)
        << name << ": " << text << "\n"
        << shown.out.substr(0, 400);
  }
  // The version and paths were filled in by the build.
  EXPECT_EQ(shown.out.find('@'), std::string::npos) << shown.out;
}

INSTANTIATE_TEST_SUITE_P(Pages, Manual,
                         ::testing::Values("kavrin", "tolvek", "murzel"));

TEST(ManualFiles, AreCompressedReproducibly) {
  for (const char* name : {"kavrin", "tolvek", "murzel"}) {
    const fs::path page = pages() / (std::string(name) + ".6.gz");
    const std::string bytes = testing::readFile(page);
    ASSERT_GE(bytes.size(), 10u) << page;
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << name;
    // No name and no time stamp in the header (gzip -n).
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << name;
    EXPECT_EQ(bytes[3] & 0x08, 0) << name;
    EXPECT_EQ(bytes[8], '\x02') << name;  // the best compression
  }
}

}  // namespace
}  // namespace golf
