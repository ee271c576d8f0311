// A player's game directory over the life of the package: prepared by the
// launcher of the unpacked package, then the package upgraded in place (its
// files replaced by new ones, as dpkg does), then removed and installed
// again. What the launcher put there follows the installed files, what the
// player put there stays, and a removal leaves no copy of ours behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/Extracted.h"

namespace golf::package {
namespace {

using testing::quoted;
using testing::readFile;
using testing::runShell;
using testing::writeFile;

class GameDirectory : public Extracted {
 protected:
  fs::path share() const { return usr() / "share" / "games" / "kavrin"; }
  fs::path dir() const { return home_.path() / ".local" / "share" / "kavrin"; }
  // Starts a program through the launcher as a user would, but without a
  // terminal: the program stops at once, after the launcher has prepared
  // the game directory.
  void launch() {
    writeFile(home_.path() / "alsa.conf", "pcm.!default { type null }\n");
    const auto run = runShell(
        "env -u XDG_DATA_HOME HOME=" + quoted(home_.path().string()) +
        " ALSA_CONFIG_PATH=" + quoted((home_.path() / "alsa.conf").string()) +
        " " + quoted((usr() / "games" / "murzel").string()));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.err,
              "murzel: standard input and output must be a terminal\n");
  }
  // Replaces an installed file as an upgrade does: the new one written
  // beside it and renamed over it.
  void upgrade(const std::string& file, const std::string& bytes) {
    writeFile(share() / (file + ".dpkg-new"), bytes);
    fs::rename(share() / (file + ".dpkg-new"), share() / file);
  }
  // The regular files in the game directory (links not counted).
  std::vector<std::string> copies() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir())) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        found.push_back(entry.path().filename().string());
      }
    }
    return found;
  }
};

TEST_F(GameDirectory, FollowsAnUpgradeKeepsThePlayersFilesAndOutlivesARemoval) {
  fs::create_directories(dir());
  writeFile(dir() / "splash.wav", "the player's own splash");
  launch();
  EXPECT_EQ(copies(), std::vector<std::string>{"splash.wav"});
  EXPECT_TRUE(readFile(dir() / "golf.wav") == readFile(share() / "golf.wav"));

  upgrade("golf.wav", "RIFF the new golf sample");
  upgrade("kavrin.txt", "the new page\r\n");
  launch();
  EXPECT_EQ(readFile(dir() / "golf.wav"), "RIFF the new golf sample");
  EXPECT_EQ(readFile(dir() / "kavrin.txt"), "the new page\r\n");
  EXPECT_EQ(readFile(dir() / "splash.wav"), "the player's own splash");

  // Removed: only links that lead nowhere, and the player's own file.
  fs::remove_all(usr());
  EXPECT_EQ(copies(), std::vector<std::string>{"splash.wav"});
  int links = 0;
  for (const auto& entry : fs::directory_iterator(dir())) {
    if (entry.path().filename() == "splash.wav") continue;
    EXPECT_TRUE(entry.is_symlink()) << entry.path();
    EXPECT_FALSE(fs::exists(entry.path())) << entry.path();
    ++links;
  }
  EXPECT_EQ(links, 19);  // 18 samples and the page

  // Installed again, somewhere else: the links lead to it.
  testing::TempDir elsewhere;
  ASSERT_EQ(runShell("dpkg-deb -x " + quoted(deb_.string()) + " " +
                     quoted(elsewhere.path().string()))
                .status,
            0);
  const fs::path moved = elsewhere.path() / "usr";
  writeFile(home_.path() / "alsa.conf", "pcm.!default { type null }\n");
  const auto run = runShell(
      "env -u XDG_DATA_HOME HOME=" + quoted(home_.path().string()) +
      " ALSA_CONFIG_PATH=" + quoted((home_.path() / "alsa.conf").string()) +
      " " + quoted((moved / "games" / "tolvek").string()));
  EXPECT_EQ(run.status, 1) << run.err;
  const fs::path data = moved / "share" / "games" / "kavrin";
  EXPECT_EQ(fs::read_symlink(dir() / "golf.wav"), data / "golf.wav");
  EXPECT_TRUE(readFile(dir() / "kavrin.txt") == readFile(data / "kavrin.txt"));
  EXPECT_EQ(readFile(dir() / "splash.wav"), "the player's own splash");
}

}  // namespace
}  // namespace golf::package
