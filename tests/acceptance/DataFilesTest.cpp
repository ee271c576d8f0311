// The shared data files as a real start finds them: what a writer that was
// killed left behind is cleared away, and a configuration that cannot work
// is named rather than the command interpreter blamed.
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
  const std::string line(200000, 'x');
  installation().writeConfig(line + "\r\n");
  installation().start("murzel");
  ASSERT_TRUE(installation().waitForExit(1)) << pane().screen();
  const std::string screen = pane().screen();
  EXPECT_NE(screen.find("murzel: kavrin.cfg: its sound-player command is "
                        "200000"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Argument list too long"), std::string::npos) << screen;
  EXPECT_EQ(installation().config(), line + "\r\n");
  expectTerminalSane(pane());
}

}  // namespace
}  // namespace golf::acceptance
