// The shared data files as a real start finds them: what a writer that was
// killed left behind is cleared away, and a configuration that cannot work
// is named rather than the command interpreter blamed.
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using DataFiles = AtTheTerminal;

struct StartCase {
  std::string program;
  // What its first screen shows once the start-up is done.
  int row;
  int column;
  std::u32string shown;
};
void PrintTo(const StartCase& row, std::ostream* out) { *out << row.program; }

class StartClearing : public AtTheTerminal,
                      public ::testing::WithParamInterface<StartCase> {};

// Whichever program starts clears what a killed write of any of them left:
// temporaries no writer holds, whatever process id their names carry.
TEST_P(StartClearing, RemovesTemporaryFilesLeftByAKilledWriter) {
  installation().writeConfig("wplay /q\r\n");
  const fs::path game = installation().gameDir();
  const std::vector<std::string> debris = {".kavrin.sav.4242.0.tmp",
                                           ".kavrin.cfg.1.7.tmp",
                                           ".kavrin.sav.bak.99.2.tmp"};
  for (const std::string& name : debris) writeFile(game / name, "part");
  writeFile(game / ".notes.txt.1.2.tmp", "another program's");
  installation().start(GetParam().program);
  ASSERT_SHOWN(GetParam().row, GetParam().column, GetParam().shown);
  for (const std::string& name : debris) {
    EXPECT_FALSE(fs::exists(game / name)) << name;
  }
  EXPECT_EQ(readFile(game / ".notes.txt.1.2.tmp"), "another program's");
  EXPECT_EQ(installation().config(), "wplay /q\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StartClearing,
    ::testing::Values(
        StartCase{"kavrin", 10, 22, U" Would You Like Instructions? <Y/N>"},
        StartCase{"tolvek", 4, 1, U" or enter 0 for a random placement"},
        StartCase{"murzel", 20, 1, U" This Is Your Bag Of Clubs: "}),
    [](const auto& row) { return row.param.program; });

TEST_F(DataFiles, ACommandTooLongForACommandLineStopsNamingTheConfig) {
  // One character past the longest that a sample's command line can hold.
  const std::string line(131053, 'x');
  installation().writeConfig(line + "\r\n");
  installation().start("murzel");
  ASSERT_TRUE(installation().waitForExit(1)) << pane().screen();
  const std::string screen = pane().screen();
  EXPECT_NE(screen.find("murzel: kavrin.cfg: its sound-player command is "
                        "131053"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Argument list too long"), std::string::npos) << screen;
  EXPECT_EQ(installation().config(), line + "\r\n");
  expectTerminalSane(pane());
}

// What is found in the game directory instead of a data file, made there
// by a shell command with "$f" its name.
struct OddCase {
  std::string name;
  std::string make;
};
void PrintTo(const OddCase& row, std::ostream* out) { *out << row.name; }

class OddDataFile : public AtTheTerminal,
                    public ::testing::WithParamInterface<OddCase> {
 protected:
  void make(const std::string& file) {
    const std::string line =
        "cd " + golf::testing::shellQuoted(installation().gameDir().string()) +
        " && f=" + file + " && rm -f \"$f\" && " + GetParam().make;
    ASSERT_EQ(golf::testing::runProgram({"sh", "-c", line}).status, 0) << line;
  }
  // The file's type and size as `ls -ld` gives them, to see it untouched.
  std::string kind(const std::string& file) {
    const std::string line =
        "ls -ld " +
        golf::testing::shellQuoted((installation().gameDir() / file).string()) +
        " | cut -c1,24-34";
    return golf::testing::runProgram({"sh", "-c", line}).output;
  }
};

// Such a file is one that cannot be read, and the start goes on as for
// any unreadable one: a kavrin.cfg brings up the sound-player choice, a
// kavrin.txt is not shown. Neither holds the program up nor is changed.
TEST_P(OddDataFile, IsTakenForAnUnreadableOneAndLeftAsItIs) {
  ASSERT_NO_FATAL_FAILURE(make("kavrin.cfg"));
  const std::string config = kind("kavrin.cfg");
  installation().start("murzel");
  ASSERT_SHOWN(12, 1, U" 3 = nusound");
  EXPECT_EQ(kind("kavrin.cfg"), config);
  ASSERT_EQ(
      golf::testing::runProgram({"kill", "-TERM", installation().pid()}).status,
      0);
  ASSERT_TRUE(installation().waitForExit(128 + SIGTERM)) << pane().screen();

  fs::remove_all(installation().gameDir() / "kavrin.cfg");
  installation().writeConfig("wplay /q\r\n");
  ASSERT_NO_FATAL_FAILURE(make("kavrin.txt"));
  const std::string page = kind("kavrin.txt");
  installation().start("kavrin");
  ASSERT_SHOWN(10, 22, U" Would You Like Instructions? <Y/N>");
  EXPECT_EQ(kind("kavrin.txt"), page);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddDataFile,
    ::testing::Values(OddCase{"ANamedPipe", "mkfifo \"$f\""},
                      OddCase{"ALinkToADevice", "ln -s /dev/zero \"$f\""},
                      OddCase{"ADirectory", "mkdir \"$f\""},
                      // Past the most either can hold, in zeros.
                      OddCase{"TooLarge", "truncate -s 131074 \"$f\""}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace golf::acceptance
