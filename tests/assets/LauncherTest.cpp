// The per-user game directory and the launchers that prepare it: the
// repository's ./play and the installed kavrin-play share scripts/game-dir.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/Shell.h"

namespace golf {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::readFile;
using testing::runShell;
using testing::sampleNames;
using testing::writeFile;

fs::path repo() { return testing::sourceDir(); }

std::vector<std::string> dataFiles() {
  std::vector<std::string> files;
  for (const std::string& name : sampleNames()) files.push_back(name + ".wav");
  files.push_back("kavrin.txt");
  return files;
}

fs::path repoCopyOf(const std::string& file) {
  return file == "kavrin.txt" ? repo() / "assets" / file
                              : repo() / "assets" / "samples" / file;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GameDir : public ::testing::Test {
 protected:
  // Runs game-dir.sh from the repository with a HOME of its own; `xdg` is
  // the value of XDG_DATA_HOME, or unset when empty.
  testing::Outcome prepare(const std::string& xdg = "") {
    const std::string environment =
        "env -u XDG_DATA_HOME HOME=" + quoted(home_.path().string()) +
        (xdg.empty() ? "" : " XDG_DATA_HOME=" + quoted(xdg));
    return runShell(environment + " " +
                    quoted((repo() / "scripts" / "game-dir.sh").string()) +
                    " " + quoted((repo() / "assets" / "samples").string()) +
                    " " + quoted((repo() / "assets").string()));
  }
  fs::path defaultDir() const {
    return home_.path() / ".local" / "share" / "kavrin";
  }
  testing::TempDir home_;
};

TEST_F(GameDir, FreshDirectoryGetsEverySampleAndThePage) {
  const auto run = prepare();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, defaultDir().string() + "\n");
  EXPECT_EQ(run.err, "");
  std::vector<std::string> expected = dataFiles();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(defaultDir()), expected);  // no half copies left behind
  for (const std::string& file : dataFiles()) {
    EXPECT_TRUE(readFile(defaultDir() / file) == readFile(repoCopyOf(file)))
        << file;
  }
}

TEST_F(GameDir, PlayersFilesAndChangedDataAreLeftAlone) {
  fs::create_directories(defaultDir());
  const std::vector<std::pair<std::string, std::string>> own = {
      {"kavrin.cfg", "plany\r\n"},
      {"kavrin.sav", "71\r\nAnn\r\n01-02-1990\r\n"},
      {"golf.wav", "my own golf sound"},
      {"kavrin.txt", "my own page\r\n"}};
  for (const auto& [file, bytes] : own) writeFile(defaultDir() / file, bytes);

  const auto run = prepare();
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& [file, bytes] : own) {
    EXPECT_EQ(readFile(defaultDir() / file), bytes) << file;
  }
  // What was missing has been filled in.
  EXPECT_TRUE(readFile(defaultDir() / "splash.wav") ==
              readFile(repoCopyOf("splash.wav")));
  EXPECT_EQ(namesIn(defaultDir()).size(), dataFiles().size() + 2);

  // A second run changes nothing.
  const auto again = prepare();
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(readFile(defaultDir() / "golf.wav"), "my own golf sound");
}

TEST_F(GameDir, HonoursAnAbsoluteXdgDataHome) {
  const fs::path data = home_.path() / "data";
  const auto run = prepare(data.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (data / "kavrin").string() + "\n");
  EXPECT_TRUE(fs::exists(data / "kavrin" / "woohoo.wav"));
  EXPECT_FALSE(fs::exists(defaultDir()));
}

TEST_F(GameDir, IgnoresARelativeXdgDataHome) {
  const auto run = prepare("relative/data");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, defaultDir().string() + "\n");
}

TEST_F(GameDir, SaysWhenTheDirectoryCannotBeMade) {
  fs::create_directories(defaultDir().parent_path());
  writeFile(defaultDir(), "a file in the way");
  const auto run = prepare();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "game-dir.sh: cannot use " + defaultDir().string() +
                         " as the game directory\n");
}

TEST_F(GameDir, SaysWhichFileTheInstallationLacks) {
  testing::TempDir incomplete;
  for (const std::string& file : dataFiles()) {
    if (file != "pen.wav") {
      fs::copy_file(repoCopyOf(file), incomplete.path() / file);
    }
  }
  const auto run =
      runShell("env -u XDG_DATA_HOME HOME=" + quoted(home_.path().string()) +
               " " + quoted((repo() / "scripts" / "game-dir.sh").string()) +
               " " + quoted(incomplete.path().string()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "game-dir.sh: pen.wav is missing from the installation (" +
                         incomplete.path().string() + ")\n");
}

TEST(Play, RefusesAnUnknownProgramBeforeBuildingAnything) {
  const auto run = runShell(quoted((repo() / "play").string()) + " golf");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "usage: ./play [kavrin|tolvek|murzel|web]\n");
}

// Installs the build into a fresh prefix, as a packager or user would.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path build = fs::path(testing::binDir()).parent_path();
    const auto run = runShell("cmake --install " + quoted(build.string()) +
                              " --prefix " + quoted(prefix_.path().string()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
  }
  fs::path bin() const { return prefix_.path() / "bin"; }
  testing::TempDir prefix_;
  testing::TempDir home_;
};

TEST_F(Installed, ProgramsPlayersDataAndLauncherAreInPlace) {
  for (const char* program :
       {"kavrin", "tolvek", "murzel", "wplay", "kavrin-play"}) {
    const auto status = fs::status(bin() / program);
    EXPECT_TRUE(fs::is_regular_file(status)) << program;
    EXPECT_NE(status.permissions() & fs::perms::owner_exec, fs::perms::none)
        << program;
  }
  for (const char* alias : {"plany", "nusound"}) {
    EXPECT_EQ(fs::read_symlink(bin() / alias), "wplay") << alias;
  }
  const fs::path share = prefix_.path() / "share" / "kavrin";
  for (const std::string& file : dataFiles()) {
    EXPECT_TRUE(readFile(share / file) == readFile(repoCopyOf(file))) << file;
  }
  EXPECT_TRUE(
      fs::exists(prefix_.path() / "libexec" / "kavrin" / "game-dir.sh"));
}

TEST_F(Installed, LauncherStartsTheProgramInThePreparedGameDirectory) {
  // A stand-in for murzel that tells where it was started and with what.
  writeFile(bin() / "murzel", "#!/bin/sh\necho \"$# $PWD\"\n");
  fs::permissions(bin() / "murzel", fs::perms::owner_all);
  // Started through a link elsewhere, as from a user's own bin directory.
  fs::create_directories(home_.path() / "bin");
  fs::create_symlink(bin() / "kavrin-play", home_.path() / "bin" / "golf");

  const fs::path data = home_.path() / "data";
  const auto run =
      runShell("env HOME=" + quoted(home_.path().string()) +
               " XDG_DATA_HOME=" + quoted(data.string()) + " " +
               quoted((home_.path() / "bin" / "golf").string()) + " murzel");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0 " + (data / "kavrin").string() + "\n");
  for (const std::string& file : dataFiles()) {
    EXPECT_TRUE(fs::exists(data / "kavrin" / file)) << file;
  }
}

TEST_F(Installed, LauncherRefusesAnUnknownProgram) {
  const auto run =
      runShell(quoted((bin() / "kavrin-play").string()) + " wplay");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "usage: kavrin-play [kavrin|tolvek|murzel]\n");
}

}  // namespace
}  // namespace golf
