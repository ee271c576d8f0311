// The shared data files as a real start finds them: what a writer that was
// killed left behind is cleared away, and a configuration that cannot work
// is named rather than the command interpreter blamed.
#include <string>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using DataFiles = AtTheTerminal;

TEST_F(DataFiles, TemporaryFilesLeftByAKilledWriterAreGoneAfterAStart) {
  installation().writeConfig("wplay /q\r\n");
  const fs::path game = installation().gameDir();
  // The process ids in the names may be anyone's: no writer holds them.
  writeFile(game / ".kavrin.sav.4242.0.tmp", " 68\r\nAnn\r\n");
  writeFile(game / ".kavrin.cfg.1.7.tmp", "plany");
  writeFile(game / "notes.txt", "mine");
  installation().start("murzel");
  ASSERT_SHOWN(20, 1, U" This Is Your Bag Of Clubs: ");
  EXPECT_FALSE(fs::exists(game / ".kavrin.sav.4242.0.tmp"));
  EXPECT_FALSE(fs::exists(game / ".kavrin.cfg.1.7.tmp"));
  EXPECT_EQ(readFile(game / "notes.txt"), "mine");
  EXPECT_EQ(installation().config(), "wplay /q\r\n");
}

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
