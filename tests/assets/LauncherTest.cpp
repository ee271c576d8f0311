// The per-user game directory and the launcher that prepares it: one
// script installed as kavrin, tolvek, murzel and kavrin-play (and started
// by the repository's ./play), which says when no sound device can be
// opened and shares scripts/game-dir.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/Shell.h"
#include "support/Samples.h"
#include "support/Tmux.h"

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
  EXPECT_EQ(namesIn(defaultDir()), expected);  // nothing half made left
  // Links to the installation's files, not copies: they follow an upgrade,
  // and a removed installation leaves no copy behind.
  for (const std::string& file : dataFiles()) {
    ASSERT_TRUE(fs::is_symlink(defaultDir() / file)) << file;
    EXPECT_EQ(fs::read_symlink(defaultDir() / file), repoCopyOf(file)) << file;
    EXPECT_TRUE(readFile(defaultDir() / file) == readFile(repoCopyOf(file)))
        << file;
  }
}

// What is already in the game directory under the name of a file of the
// installation, and what becomes of it.
struct Found {
  const char* name;
  const char* file;
  const char* what;  // "dangling", "same copy", "own bytes", "own link", "dir"
  bool becomesOurLink;
};
void PrintTo(const Found& row, std::ostream* out) { *out << row.name; }

class GameDirFinds : public GameDir,
                     public ::testing::WithParamInterface<Found> {};

TEST_P(GameDirFinds, OursIsLinkedAnewAndThePlayersIsKept) {
  const Found& found = GetParam();
  fs::create_directories(defaultDir());
  const fs::path entry = defaultDir() / found.file;
  const fs::path own = home_.path() / "own" / found.file;
  const std::string what = found.what;
  if (what == "dangling") {
    fs::create_symlink(home_.path() / "gone" / found.file, entry);
  } else if (what == "same copy") {
    fs::copy_file(repoCopyOf(found.file), entry);
  } else if (what == "own bytes") {
    writeFile(entry, "the player's own");
  } else if (what == "own link") {
    fs::create_directories(own.parent_path());
    writeFile(own, "the player's own, elsewhere");
    fs::create_symlink(own, entry);
  } else {
    fs::create_directory(entry);
  }
  const auto run = prepare();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (found.becomesOurLink) {
    ASSERT_TRUE(fs::is_symlink(entry));
    EXPECT_EQ(fs::read_symlink(entry), repoCopyOf(found.file));
  } else if (what == "own bytes") {
    EXPECT_FALSE(fs::is_symlink(entry));
    EXPECT_EQ(readFile(entry), "the player's own");
  } else if (what == "own link") {
    EXPECT_EQ(fs::read_symlink(entry), own);
    EXPECT_EQ(readFile(own), "the player's own, elsewhere");
  } else {
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(entry)));
  }
  // Every other file is linked, and nothing else is left there.
  EXPECT_EQ(namesIn(defaultDir()).size(), dataFiles().size());
}

INSTANTIATE_TEST_SUITE_P(
    GameDir, GameDirFinds,
    ::testing::Values(Found{"ALinkLeadingNowhere", "golf.wav", "dangling",
                            true},
                      Found{"AnUnchangedCopy", "splash.wav", "same copy", true},
                      Found{"ThePlayersOwnFile", "pen.wav", "own bytes", false},
                      Found{"ThePlayersOwnLink", "clap.wav", "own link", false},
                      Found{"ADirectory", "kavrin.txt", "dir", false}),
    [](const auto& row) { return std::string(row.param.name); });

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

TEST(Play, SaysWhatWasWrongBeforeBuildingAnything) {
  const std::pair<const char*, const char*> refusals[] = {
      {"golf", "no program called golf (kavrin, tolvek or murzel)"},
      {"kavrin tolvek", "one program at a time (kavrin, then tolvek)"},
      {"--loud", "unknown option --loud"},
      {"tolvek web", "web goes alone: ./play web"},
  };
  for (const auto& [arguments, complaint] : refusals) {
    const auto run =
        runShell(quoted((repo() / "play").string()) + " " + arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err, std::string("./play: ") + complaint +
                           "\nusage: ./play [--show-meter] "
                           "[kavrin|tolvek|murzel|web]\n"
                           "       ./play --check-sound | --help\n");
  }
}

// ALSA set-ups for the sound check: a device that takes anything, and none.
const char* const kDevice = "pcm.!default { type null }\n";
const char* const kNoDevice = "";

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
  fs::path lib() const { return prefix_.path() / "libexec" / "kavrin"; }
  fs::path data() const { return home_.path() / "data"; }
  fs::path gameDir() const { return data() / "kavrin"; }

  // Puts in the place of `program` a stand-in that tells how it was
  // started: its name, its argument count, its directory and the meter
  // switch.
  void standIn(const std::string& program, int status = 0,
               const std::string& message = "") {
    writeFile(lib() / program,
              "#!/bin/sh\necho \"" + program +
                  " $# $PWD ${KAVRIN_SHOW_METER:-off}\"\n" +
                  (message.empty() ? "" : "echo '" + message + "' >&2\n") +
                  "exit " + std::to_string(status) + "\n");
    fs::permissions(lib() / program, fs::perms::owner_all);
  }
  std::string started(const std::string& program,
                      const std::string& meter = "off") const {
    return program + " 0 " + gameDir().string() + " " + meter + "\n";
  }
  // The environment of a new user whose ALSA is set up by `alsa`.
  std::string environment(const std::string& alsa) {
    writeFile(home_.path() / "alsa.conf", alsa);
    return "env -u KAVRIN_SHOW_METER HOME=" + quoted(home_.path().string()) +
           " XDG_DATA_HOME=" + quoted(data().string()) + " ALSA_CONFIG_PATH=" +
           quoted((home_.path() / "alsa.conf").string()) + " ";
  }
  // Runs the launcher under `name` with `keys` as its input.
  testing::Outcome launch(const std::string& name, const std::string& arguments,
                          const std::string& alsa = kDevice,
                          const std::string& keys = "") {
    return runShell("printf %s " + quoted(keys) + " | " + environment(alsa) +
                    quoted((bin() / name).string()) + " " + arguments);
  }
  // What the sound player's probe says without a device.
  std::string noDeviceReason() {
    const auto probe =
        runShell(environment(kNoDevice) + quoted((lib() / "wplay").string()) +
                 " --probe");
    EXPECT_EQ(probe.status, 3);
    EXPECT_FALSE(probe.out.empty());
    return probe.out.substr(0, probe.out.find('\n'));
  }
  testing::TempDir prefix_;
  testing::TempDir home_;
};

TEST_F(Installed, ProgramsPlayersDataAndLauncherAreInPlace) {
  // On the PATH only the launcher's names: nothing generic.
  EXPECT_EQ(namesIn(bin()), (std::vector<std::string>{"kavrin", "kavrin-play",
                                                      "murzel", "tolvek"}));
  const auto launcher = fs::symlink_status(bin() / "kavrin");
  EXPECT_TRUE(fs::is_regular_file(launcher));
  EXPECT_NE(launcher.permissions() & fs::perms::others_exec, fs::perms::none);
  for (const char* alias : {"tolvek", "murzel", "kavrin-play"}) {
    EXPECT_EQ(fs::read_symlink(bin() / alias), "kavrin") << alias;
  }
  for (const char* program :
       {"kavrin", "tolvek", "murzel", "wplay", "game-dir.sh", "tone-bench"}) {
    const auto status = fs::symlink_status(lib() / program);
    EXPECT_TRUE(fs::is_regular_file(status)) << program;
    EXPECT_NE(status.permissions() & fs::perms::owner_exec, fs::perms::none)
        << program;
  }
  for (const char* alias : {"plany", "nusound"}) {
    EXPECT_EQ(fs::read_symlink(lib() / alias), "wplay") << alias;
  }
  const fs::path share = prefix_.path() / "share";
  for (const std::string& file : dataFiles()) {
    EXPECT_TRUE(readFile(share / "kavrin" / file) == readFile(repoCopyOf(file)))
        << file;
  }
  // The manual pages, compressed as they were built.
  const fs::path built = fs::path(testing::binDir()).parent_path() / "man";
  for (const char* page : {"kavrin", "tolvek", "murzel"}) {
    const fs::path installed =
        share / "man" / "man6" / (std::string(page) + ".6.gz");
    const auto unpacked = runShell("gzip -dc " + quoted(installed.string()));
    EXPECT_EQ(unpacked.status, 0) << page;
    EXPECT_TRUE(unpacked.out == readFile(built / (std::string(page) + ".6")))
        << page;
  }
  EXPECT_EQ(fs::read_symlink(share / "man" / "man6" / "kavrin-play.6.gz"),
            "kavrin.6.gz");
  for (const char* doc : {"README.md", "copyright", "changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(share / "doc" / "kavrin" / doc)) << doc;
  }
  for (const char* entry : {"kavrin", "tolvek", "murzel"}) {
    const std::string text =
        readFile(share / "applications" / (std::string(entry) + ".desktop"));
    EXPECT_NE(text.find("\nExec=" + std::string(entry) + "\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(text.find("\nTerminal=true\n"), std::string::npos) << entry;
    EXPECT_NE(text.find("\nIcon=kavrin\n"), std::string::npos) << entry;
  }
  EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / "scalable" /
                                  "apps" / "kavrin.svg"));
}

TEST_F(Installed, LauncherStartsTheProgramInThePreparedGameDirectory) {
  standIn("murzel");
  // Started through a link elsewhere, as from a user's own bin directory:
  // a name of its own takes the program as its argument.
  fs::create_directories(home_.path() / "bin");
  fs::create_symlink(bin() / "kavrin-play", home_.path() / "bin" / "golf");

  const auto run =
      runShell(environment(kDevice) +
               quoted((home_.path() / "bin" / "golf").string()) + " murzel");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, started("murzel"));
  EXPECT_EQ(run.err, "");
  for (const std::string& file : dataFiles()) {
    EXPECT_TRUE(readFile(gameDir() / file) == readFile(repoCopyOf(file)))
        << file;
  }
}

struct Start {
  const char* name;
  const char* launcher;
  const char* arguments;
  const char* program;
  const char* meter;
};
void PrintTo(const Start& row, std::ostream* out) { *out << row.name; }

class LauncherNames : public Installed,
                      public ::testing::WithParamInterface<Start> {};

TEST_P(LauncherNames, StartTheirProgram) {
  const Start& start = GetParam();
  for (const char* program : {"kavrin", "tolvek", "murzel"}) standIn(program);
  const auto run = launch(start.launcher, start.arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, started(start.program, start.meter));
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Installed, LauncherNames,
    ::testing::Values(
        Start{"Kavrin", "kavrin", "", "kavrin", "off"},
        Start{"Tolvek", "tolvek", "", "tolvek", "off"},
        Start{"Murzel", "murzel", "", "murzel", "off"},
        Start{"KavrinPlayAlone", "kavrin-play", "", "kavrin", "off"},
        Start{"KavrinPlayTolvek", "kavrin-play", "tolvek", "tolvek", "off"},
        Start{"KavrinWithMeter", "kavrin", "--show-meter", "kavrin", "1"},
        Start{"MurzelWithMeter", "murzel", "--show-meter", "murzel", "1"},
        Start{"KavrinPlayMeterFirst", "kavrin-play", "--show-meter murzel",
              "murzel", "1"},
        Start{"KavrinPlayMeterLast", "kavrin-play", "tolvek --show-meter",
              "tolvek", "1"}),
    [](const auto& row) { return std::string(row.param.name); });

struct Refusal {
  const char* name;
  const char* launcher;
  const char* arguments;
  const char* complaint;  // what was wrong
};
void PrintTo(const Refusal& row, std::ostream* out) { *out << row.name; }

class LauncherRefusals : public Installed,
                         public ::testing::WithParamInterface<Refusal> {};

TEST_P(LauncherRefusals, SayWhatWasWrongShowTheUsageAndStartNothing) {
  const Refusal& refusal = GetParam();
  standIn("kavrin");
  standIn("murzel");
  const auto run = launch(refusal.launcher, refusal.arguments);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  const std::string name = refusal.launcher;
  const std::string synopsis =
      name == "kavrin-play"
          ? "kavrin-play [--show-meter] [kavrin|tolvek|murzel]"
          : name + " [--show-meter]";
  EXPECT_EQ(run.err, name + ": " + refusal.complaint + "\nusage: " + synopsis +
                         "\n       " + name +
                         " --check-sound | --help | --version\n");
  EXPECT_FALSE(fs::exists(gameDir()));
}

INSTANTIATE_TEST_SUITE_P(
    Installed, LauncherRefusals,
    ::testing::Values(
        Refusal{"UnknownProgram", "kavrin-play", "wplay",
                "no program called wplay (kavrin, tolvek or murzel)"},
        Refusal{"TwoPrograms", "kavrin-play", "kavrin murzel",
                "one program at a time (kavrin, then murzel)"},
        Refusal{"ProgramAfterItsOwnName", "kavrin", "murzel",
                "kavrin takes no program name (murzel): start murzel itself"},
        Refusal{"AnotherWord", "murzel", "fast", "unexpected argument fast"},
        Refusal{"UnknownOption", "tolvek", "--loud", "unknown option --loud"},
        Refusal{"UnknownOptionAmongGoodOnes", "kavrin", "--show-meter --bogus",
                "unknown option --bogus"},
        Refusal{"UnknownShortOption", "kavrin-play", "-x", "unknown option -x"},
        Refusal{"VersionAsALetter", "kavrin", "-v",
                "unknown option -v (the version is --version)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Installed, EveryNameTellsItsVersionAndHelp) {
  for (const char* name : {"kavrin", "tolvek", "murzel", "kavrin-play"}) {
    const auto version = launch(name, "--version");
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out,
              std::string(name) + " " + testing::projectVersion() + "\n");
    const auto help = launch(name, "--help");
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(
        help.out.rfind(std::string("usage: ") + name + " [--show-meter]", 0),
        0u)
        << help.out;
    EXPECT_NE(help.out.find("  --show-meter  "), std::string::npos);
    EXPECT_NE(help.out.find("  --check-sound  "), std::string::npos);
    EXPECT_EQ(launch(name, "-h").out, help.out) << name;
    const std::string page =
        std::string(name) == "kavrin-play" ? "kavrin" : name;
    EXPECT_NE(help.out.find("man 6 " + page + "\n"), std::string::npos)
        << help.out;
    EXPECT_FALSE(fs::exists(gameDir())) << name;
  }
  EXPECT_EQ(testing::projectVersion().find_first_not_of("0123456789."),
            std::string::npos);
}

TEST_F(Installed, WithoutASoundDeviceTheNoticeComesFirstAndAKeyStarts) {
  standIn("tolvek");
  const std::string reason = noDeviceReason();
  const auto run = launch("tolvek", "", kNoDevice, "x");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.out.rfind("No sound device could be opened:\n  " + reason + "\n", 0),
      0u)
      << run.out;
  const std::string readme =
      (prefix_.path() / "share" / "doc" / "kavrin" / "README.md").string();
  for (const std::string& text :
       {std::string("meters of tolvek are heard, not seen"),
        "\"When nothing is heard\" in the README:\n  " + readme + "\n",
        std::string("man 6 tolvek"),
        std::string("start tolvek with --show-meter"),
        std::string(
            "\nPress q to leave, or any other key to start tolvek.\n")}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
  // The README the notice names is there, with the section it names.
  EXPECT_NE(readFile(readme).find("When nothing is heard"), std::string::npos);
  // The program comes after the notice.
  ASSERT_TRUE(run.out.ends_with("tolvek.\n" + started("tolvek"))) << run.out;
}

TEST_F(Installed, QAtTheNoticeEndsWithoutStartingTheProgram) {
  standIn("kavrin");
  for (const char* keys : {"q", "Q", ""}) {
    const auto run = launch("kavrin", "", kNoDevice, keys);
    EXPECT_EQ(run.status, 0) << keys;
    EXPECT_NE(run.out.find("No sound device could be opened"),
              std::string::npos);
    EXPECT_EQ(run.out.find(started("kavrin")), std::string::npos)
        << keys << "\n"
        << run.out;
  }
}

TEST_F(Installed, WithTheMeterOnTheNoticeSaysSo) {
  standIn("murzel");
  const auto run = launch("murzel", "--show-meter", kNoDevice, " ");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nThe meter you can see is on (--show-meter).\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("start murzel with --show-meter"), std::string::npos);
  EXPECT_TRUE(run.out.ends_with(started("murzel", "1"))) << run.out;
}

TEST_F(Installed, WithARunningSoundServerNothingIsShown) {
  standIn("kavrin");
  environment(kDevice);
  const auto run =
      runShell("env -u ALSA_CONFIG_PATH -u KAVRIN_SHOW_METER HOME=" +
               quoted(home_.path().string()) +
               " XDG_DATA_HOME=" + quoted(data().string()) + " " +
               quoted(repo().string() + "/tests/support/with-pipewire.sh") +
               " " + quoted((bin() / "kavrin").string()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, started("kavrin"));
}

// The launcher in a terminal: what it says before the start stays on the
// screen until a key is pressed.
class LauncherInATerminal : public Installed {
 protected:
  void SetUp() override {
    if (!testing::Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    Installed::SetUp();
  }
  // A pane of `columns` x `rows` whose shell starts the launcher `line`.
  testing::Tmux& open(int columns, int rows, const std::string& line,
                      const std::string& alsa = kDevice) {
    pane_.emplace(columns, rows,
                  environment(alsa) + "ENV=/dev/null PS1='$ ' /bin/dash");
    EXPECT_TRUE(pane_->waitForRow(1, "$"));
    pane_->sendText(quoted((bin() / "").string()) + line +
                    "; echo exit-status=$?");
    pane_->sendKeys({"Enter"});
    return *pane_;
  }
  std::optional<testing::Tmux> pane_;
};

TEST_F(LauncherInATerminal, AFailedStartWaitsForAKey) {
  standIn("kavrin", 1, "kavrin: the terminal is too small");
  auto& pane = open(80, 25, "kavrin");
  ASSERT_TRUE(pane.waitForText("\nPress any key to close.\n")) << pane.screen();
  EXPECT_NE(pane.screen().find("\nkavrin: the terminal is too small\n"),
            std::string::npos);
  // Still waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane.screen().find("\nexit-status="), std::string::npos);
  pane.sendKeys({"x"});
  EXPECT_TRUE(pane.waitForText("\nexit-status=1\n")) << pane.screen();
}

TEST_F(LauncherInATerminal, AGoodEndDoesNotWait) {
  standIn("kavrin");
  auto& pane = open(80, 25, "kavrin");
  EXPECT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_EQ(pane.screen().find("Press any key"), std::string::npos);
}

struct Room {
  const char* name;
  int columns;
  int rows;
  bool enough;
};
void PrintTo(const Room& row, std::ostream* out) { *out << row.name; }

class MeterRoom : public LauncherInATerminal,
                  public ::testing::WithParamInterface<Room> {};

TEST_P(MeterRoom, TheLauncherSaysWhenTheMeterCannotBeDrawn) {
  const Room& room = GetParam();
  standIn("murzel");
  auto& pane = open(room.columns, room.rows, "murzel --show-meter");
  const std::string size = std::to_string(room.rows) + " rows and " +
                           std::to_string(room.columns) + " columns";
  if (room.enough) {
    ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
    EXPECT_EQ(pane.screen().find("will not be drawn"), std::string::npos)
        << pane.screen();
    EXPECT_NE(pane.screen().find(started("murzel", "1")), std::string::npos);
    return;
  }
  ASSERT_TRUE(pane.waitForText(
      "\nor ten spare columns beside it (90 columns or more). This terminal "
      "has\n"))
      << pane.screen();
  EXPECT_NE(pane.screen().find(size + ", so the meter will not be drawn"),
            std::string::npos)
      << pane.screen();
  EXPECT_NE(pane.screen().find("Press q to leave, or any other key to start "
                               "murzel."),
            std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(pane.screen().find("\nexit-status="), std::string::npos);
  pane.sendKeys({"Enter"});
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find(started("murzel", "1")), std::string::npos);
}

// Without a sound device as well, the notice never says that the meter is
// on when the terminal has no room to draw it.
class MeterRoomWithoutSound : public LauncherInATerminal,
                              public ::testing::WithParamInterface<Room> {};

TEST_P(MeterRoomWithoutSound, TheNoticeSaysTheMeterIsOnOnlyWhenItIsDrawn) {
  const Room& room = GetParam();
  standIn("murzel");
  auto& pane = open(room.columns, room.rows, "murzel --show-meter", kNoDevice);
  ASSERT_TRUE(pane.waitForText("Press q to leave, or any other key to start"))
      << pane.screen();
  const std::string screen = pane.screen();
  EXPECT_NE(screen.find("No sound device could be opened:"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("start murzel with --show-meter"), std::string::npos)
      << screen;
  const bool saysOn =
      screen.find("The meter you can see is on (--show-meter).") !=
      std::string::npos;
  const bool saysNotDrawn =
      screen.find("so the meter will not be drawn") != std::string::npos;
  EXPECT_EQ(saysOn, room.enough) << screen;
  EXPECT_EQ(saysNotDrawn, !room.enough) << screen;
  pane.sendKeys({"q"});
  EXPECT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
}

INSTANTIATE_TEST_SUITE_P(Installed, MeterRoomWithoutSound,
                         ::testing::Values(Room{"Exactly80x25", 80, 25, false},
                                           Room{"ARowSpare", 80, 26, true}),
                         [](const auto& row) {
                           return std::string(row.param.name);
                         });

// The launcher that ./play starts in a clone, where no manual page is
// installed: what it tells the reader to open is there.
TEST(BuildTreeLauncher, NamesManualPagesThatAreThere) {
  const fs::path build = fs::path(testing::binDir()).parent_path();
  testing::TempDir home;
  writeFile(home.path() / "alsa.conf", kNoDevice);
  const std::string environment =
      "env -u KAVRIN_SHOW_METER HOME=" + quoted(home.path().string()) +
      " XDG_DATA_HOME=" + quoted((home.path() / "data").string()) +
      " ALSA_CONFIG_PATH=" + quoted((home.path() / "alsa.conf").string()) + " ";
  for (const char* program : {"kavrin", "tolvek", "murzel"}) {
    const std::string launcher =
        quoted((build / "launcher" / program).string());
    const std::string page = (build / "man" / program).string() + ".6";
    const auto notice = runShell("printf q | " + environment + launcher);
    EXPECT_EQ(notice.status, 0) << notice.err;
    EXPECT_NE(notice.out.find("or the manual page (man -l " + page +
                              "), under SOUND.\n"),
              std::string::npos)
        << notice.out;
    EXPECT_EQ(notice.out.find("man 6"), std::string::npos) << notice.out;
    const auto help = runShell(environment + launcher + " --help");
    EXPECT_NE(help.out.find("See the manual page: man -l " + page + "\n"),
              std::string::npos)
        << help.out;
    const auto shown =
        runShell("LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat man -l " +
                 quoted(page));
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("NAME\n       " + std::string(program)),
              std::string::npos)
        << shown.out.substr(0, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Installed, MeterRoom,
    ::testing::Values(Room{"Exactly80x25", 80, 25, false},
                      Room{"NineColumnsSpare", 89, 25, false},
                      Room{"ARowSpare", 80, 26, true},
                      Room{"TenColumnsSpare", 90, 25, true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace golf
