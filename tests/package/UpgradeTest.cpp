// A player's game directory over the life of the package: prepared by the
// launcher of the unpacked package, then the package upgraded in place (its
// files replaced by new ones, as dpkg does), then removed and installed
// again. What the launcher put there follows the installed files, what the
// player put there stays, and a removal leaves no copy of ours behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/Extracted.h"
#include "support/Paths.h"
#include "support/Samples.h"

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
  // Starts a program through the launcher (the package's, or the one
  // given) as a user would, but without a terminal: the program stops at
  // once, after the launcher has prepared the game directory.
  void launch(const fs::path& given = "") {
    const fs::path launcher =
        given.empty() ? usr() / "games" / "murzel" : given;
    writeFile(home_.path() / "alsa.conf", "pcm.!default { type null }\n");
    const auto run = runShell(
        "env -u XDG_DATA_HOME HOME=" + quoted(home_.path().string()) +
        " ALSA_CONFIG_PATH=" + quoted((home_.path() / "alsa.conf").string()) +
        " " + quoted(launcher.string()));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.err, launcher.filename().string() +
                           ": standard input and output must be a terminal\n");
  }
  // The package unpacked again into `root`, as another copy of it: its usr.
  fs::path unpackInto(const testing::TempDir& root) {
    EXPECT_EQ(runShell("dpkg-deb -x " + quoted(deb_.string()) + " " +
                       quoted(root.path().string()))
                  .status,
              0);
    return root.path() / "usr";
  }
  // Replaces an installed file as an upgrade does: the new one written
  // beside it and renamed over it.
  void upgrade(const std::string& file, const std::string& bytes) {
    writeFile(share() / (file + ".dpkg-new"), bytes);
    fs::rename(share() / (file + ".dpkg-new"), share() / file);
  }
  // The regular files in the game directory (links not counted, nor the
  // launcher's small list of them).
  std::vector<std::string> copies() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir())) {
      if (entry.path().filename() == ".kavrin-links") continue;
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

  // Removed: only links that lead nowhere, their list, and the player's
  // own file.
  fs::remove_all(usr());
  EXPECT_EQ(copies(), std::vector<std::string>{"splash.wav"});
  EXPECT_LT(fs::file_size(dir() / ".kavrin-links"), 4096u);
  int links = 0;
  for (const auto& entry : fs::directory_iterator(dir())) {
    if (entry.path().filename() == "splash.wav" ||
        entry.path().filename() == ".kavrin-links") {
      continue;
    }
    EXPECT_TRUE(entry.is_symlink()) << entry.path();
    EXPECT_FALSE(fs::exists(entry.path())) << entry.path();
    ++links;
  }
  EXPECT_EQ(links, 19);  // 18 samples and the page

  // Installed again, somewhere else: the links lead to it.
  testing::TempDir elsewhere;
  const fs::path moved = unpackInto(elsewhere);
  launch(moved / "games" / "tolvek");
  const fs::path data = moved / "share" / "games" / "kavrin";
  EXPECT_EQ(fs::read_symlink(dir() / "golf.wav"), data / "golf.wav");
  EXPECT_TRUE(readFile(dir() / "kavrin.txt") == readFile(data / "kavrin.txt"));
  EXPECT_EQ(readFile(dir() / "splash.wav"), "the player's own splash");
}

// The links follow whichever installation runs: ./play's launcher in a
// clone (the build tree's, with the repository's data), the package, a
// copy of it unpacked elsewhere, the package again. A link of the
// player's own survives all four.
TEST_F(GameDirectory, ItsLinksLeadToTheFilesOfWhicheverInstallationRuns) {
  const fs::path repository = testing::sourceDir();
  const fs::path clone =
      fs::path(testing::binDir()).parent_path() / "launcher" / "murzel";
  testing::TempDir elsewhere;
  const fs::path unpacked = unpackInto(elsewhere);
  fs::create_directories(dir());
  fs::create_directories(home_.path() / "own");
  writeFile(home_.path() / "own" / "clap.wav", "the player's clap");
  fs::create_symlink(home_.path() / "own" / "clap.wav", dir() / "clap.wav");

  struct Run {
    const char* what;
    fs::path launcher;
    fs::path samples, page;  // where its data is
  };
  const Run runs[] = {
      {"./play in a clone", clone, repository / "assets" / "samples",
       repository / "assets"},
      {"the package", usr() / "games" / "murzel", share(), share()},
      {"an unpacked copy", unpacked / "games" / "murzel",
       unpacked / "share" / "games" / "kavrin",
       unpacked / "share" / "games" / "kavrin"},
      {"the package again", usr() / "games" / "murzel", share(), share()},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    launch(run.launcher);
    for (const std::string& sample : testing::sampleNames()) {
      const fs::path link = dir() / (sample + ".wav");
      ASSERT_TRUE(fs::is_symlink(link)) << link;
      EXPECT_EQ(fs::read_symlink(link), sample == "clap"
                                            ? home_.path() / "own" / "clap.wav"
                                            : run.samples / (sample + ".wav"));
    }
    EXPECT_EQ(fs::read_symlink(dir() / "kavrin.txt"), run.page / "kavrin.txt");
  }
  EXPECT_EQ(readFile(dir() / "clap.wav"), "the player's clap");
}

}  // namespace
}  // namespace golf::package
