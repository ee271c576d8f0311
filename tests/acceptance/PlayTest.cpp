// ./play on a fresh copy of the repository, for a user with a fresh home:
// it builds what is missing, says when no sound device can be opened,
// prepares the game directory and starts kavrin there, which plays its
// samples through the project's own wplay.
#include <string>

#include "acceptance/Installation.h"
#include "support/Paths.h"

namespace golf::acceptance {
namespace {

using golf::testing::shellQuoted;
using namespace std::chrono_literals;

TEST(Play, OnAFreshCopyStartsKavrinInAPreparedGameDirectory) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir copy("play-copy");
  ScratchDir home("play-home");
  // What a clone holds: the tree without builds and without the history.
  const std::string source = golf::testing::sourceDir();
  const std::string tar =
      "tar -C " + shellQuoted(source) +
      " --exclude=./.git --exclude=./build --exclude='./build-*'"
      " --exclude=./ci-clone -cf - . | tar -C " +
      shellQuoted(copy.path().string()) + " -xf -";
  ASSERT_EQ(golf::testing::runProgram({"sh", "-c", tar}).status, 0);
  ASSERT_FALSE(fs::exists(copy.path() / "build"));

  const fs::path data = home.path() / "data";
  const fs::path game = data / "kavrin";
  // ALSA set up without any device: the notice comes before the game.
  const fs::path alsa = home.path() / "alsa.conf";
  writeFile(alsa, "");
  Tmux pane(80, 25,
            "env HOME=" + shellQuoted(home.path().string()) +
                " XDG_DATA_HOME=" + shellQuoted(data.string()) +
                " ALSA_CONFIG_PATH=" + shellQuoted(alsa.string()) +
                " ENV=/dev/null PS1='$ ' /bin/dash",
            copy.path().string());
  std::string leak;
  pane.watch([&](const std::string& screen) {
    if (leak.empty() && showsChildText(screen)) leak = screen;
  });
  ASSERT_TRUE(pane.waitForRow(1, "$"));
  pane.sendText("./play; echo exit-status=$?");
  pane.sendKeys({"Enter"});

  // The build comes first, so the notice may take a while.
  ASSERT_TRUE(pane.waitFor(
      [&] {
        return pane.screen().find(
                   "\nPress q to leave, or any other key to "
                   "start kavrin.\n") != std::string::npos;
      },
      900s))
      << pane.screen();
  const std::string notice = pane.screen();
  EXPECT_NE(notice.find("\nNo sound device could be opened:\n  cannot open the "
                        "audio device: "),
            std::string::npos)
      << notice;
  EXPECT_NE(notice.find("\"When nothing is heard\" in the README:\n  " +
                        (copy.path() / "README.md").string() + "\n"),
            std::string::npos)
      << notice;
  EXPECT_NE(notice.find("start kavrin with --show-meter"), std::string::npos);
  EXPECT_FALSE(fs::exists(game)) << "nothing is prepared before the key";
  ASSERT_TRUE(pane.sendUntil({"Enter"}, [&] {
    return pane.cells(12, 1, 12) == U" 3 = nusound";
  })) << pane.screen();
  EXPECT_TRUE(pane.waitForCells(
      8, 1, U" Please press the number of the sound player program to try"));
  for (const std::string& name : sampleNames()) {
    const fs::path sample = game / (name + ".wav");
    EXPECT_TRUE(readFile(sample) ==
                readFile(copy.path() / "assets" / "samples" / (name + ".wav")))
        << sample;
  }
  EXPECT_EQ(readFile(game / "kavrin.txt"),
            readFile(copy.path() / "assets" / "kavrin.txt"));
  EXPECT_FALSE(fs::exists(game / "kavrin.cfg"));

  // 1 tries the project's wplay; y keeps it and the page follows.
  ASSERT_TRUE(pane.sendUntil({"1"}, [&] {
    return pane.cells(15, 1, 33) == U" Press y to use this sound player";
  })) << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"y"}, [&] {
    return pane.cells(25, 5, 14) == U" Press any key";
  })) << pane.screen();
  EXPECT_EQ(readFile(game / "kavrin.cfg"), "wplay /q\r\n");
  const std::string page = readFile(game / "kavrin.txt");
  const std::size_t second = page.find("\r\n") + 2;
  EXPECT_EQ(pane.row(6),
            page.substr(second, page.find("\r\n", second) - second));

  // Esc and y leave from the page, through the farewell.
  ASSERT_TRUE(pane.sendUntil({"Escape"}, [&] {
    return pane.cells(25, 1, 21) == U" Press y to exit game";
  })) << pane.screen();
  pane.sendKeys({"y"});
  EXPECT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_EQ(leak, "") << "a child process's text reached the screen";
  expectTerminalSane(pane);

  // Again with a sound device, PipeWire's null sink: no notice, the game
  // (now past its player choice) starts at once.
  pane.sendText(
      "clear; env -u ALSA_CONFIG_PATH tests/support/with-pipewire.sh "
      "./play; echo exit-status=$?");
  pane.sendKeys({"Enter"});
  ASSERT_TRUE(
      pane.waitForCells(10, 22, U" Would You Like Instructions? <Y/N>", 300s))
      << pane.screen();
  EXPECT_EQ(pane.screen().find("No sound device"), std::string::npos)
      << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"Escape"}, [&] {
    return pane.cells(25, 1, 21) == U" Press y to exit game";
  })) << pane.screen();
  pane.sendKeys({"y"});
  // The farewell clears the screen: the status may be on the first row.
  EXPECT_TRUE(pane.waitForText("exit-status=0\n")) << pane.screen();
  EXPECT_EQ(leak, "") << "a child process's text reached the screen";
}

}  // namespace
}  // namespace golf::acceptance
