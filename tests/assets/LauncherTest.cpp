// The per-user game directory and the launcher that prepares it: one
// script installed as kavrin, tolvek, murzel and kavrin-play (and started
// by the repository's ./play), which says when no sound device can be
// opened and shares scripts/game-dir.sh.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ios>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/InstalledLauncher.h"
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

// A path as the launcher prints it for a shell: quoted when it has to be.
std::string shellWord(const std::string& path) {
  const bool plain = path.find_first_not_of(
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                         "0123456789_./+,:@%=-") == std::string::npos;
  return plain ? path : quoted(path);
}

// Names in the order sampleNames() gives them, with the page last. The list is unsorted, so sort
// it before comparing it with what namesIn() returns.
std::vector<std::string> dataFiles() {
  std::vector<std::string> files;
  for (const std::string& name : sampleNames()) files.push_back(name + ".wav");
  files.push_back("kavrin.txt");
  return files;
}

// The page lies directly in assets and the sounds one level below, which is why prepare() hands
// the script two source directories.
fs::path repoCopyOf(const std::string& file) {
  return file == "kavrin.txt" ? repo() / "assets" / file
                              : repo() / "assets" / "samples" / file;
}

// Lists every entry, hidden files and subdirectories included, so a stray temporary file shows up
// in a comparison. A directory that does not exist makes the iterator throw.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order; sorting makes the result comparable with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The list of the links game-dir.sh made, beside them.
const char* const linkList = ".kavrin-links";

class GameDir : public ::testing::Test {
 protected:
  // Runs game-dir.sh from the repository with a HOME of its own; `xdg` is
  // the value of XDG_DATA_HOME, or unset when empty.
  testing::Outcome prepare(const std::string& xdg = "") {
    return prepareFrom({repo() / "assets" / "samples", repo() / "assets"}, xdg);
  }
  // The same with the data of another installation.
  testing::Outcome prepareFrom(const std::vector<fs::path>& data,
                               const std::string& xdg = "") {
    std::string command =
        "env -u XDG_DATA_HOME HOME=" + quoted(home_.path().string()) +
        (xdg.empty() ? "" : " XDG_DATA_HOME=" + quoted(xdg)) + " " +
        quoted((repo() / "scripts" / "game-dir.sh").string());
    for (const fs::path& dir : data) command += " " + quoted(dir.string());
    return runShell(command);
  }
  fs::path defaultDir() const {
    return home_.path() / ".local" / "share" / "kavrin";
  }
  // Where each of the installation's names in the game directory leads
  // ("" for what is not a link).
  std::map<std::string, fs::path> links() const {
    std::map<std::string, fs::path> found;
    for (const std::string& file : dataFiles()) {
      const fs::path entry = defaultDir() / file;
      found[file] = fs::is_symlink(entry) ? fs::read_symlink(entry) : "";
    }
    return found;
  }
  testing::TempDir home_;
};

// The names in a directory, with the list of links beside them.
std::vector<std::string> withTheList(std::vector<std::string> names) {
  names.push_back(linkList);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(GameDir, FreshDirectoryGetsEverySampleAndThePage) {
  const auto run = prepare();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, defaultDir().string() + "\n");
  EXPECT_EQ(run.err, "");
  // Nothing half made left.
  EXPECT_EQ(namesIn(defaultDir()), withTheList(dataFiles()));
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
  EXPECT_EQ(namesIn(defaultDir()), withTheList(dataFiles()));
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

// An installation of its own: every sample and the page in one directory,
// copies of the repository's.
class OtherInstallation {
 public:
  OtherInstallation() {
    for (const std::string& file : dataFiles()) {
      fs::copy_file(repoCopyOf(file), data() / file);
    }
  }
  fs::path data() const { return root_.path(); }
  fs::path file(const std::string& name) const { return data() / name; }

 private:
  testing::TempDir root_;
};

// The list names every link that was made and where it leads, each at
// the running installation's file.
TEST_F(GameDir, TheListNamesEachLinkMadeAndWhereItLeads) {
  OtherInstallation installed;
  ASSERT_EQ(prepareFrom({installed.data()}).status, 0);
  fs::create_directories(home_.path() / "own");
  writeFile(home_.path() / "own" / "pen.wav", "the player's pen");
  fs::remove(defaultDir() / "pen.wav");
  fs::create_symlink(home_.path() / "own" / "pen.wav",
                     defaultDir() / "pen.wav");
  const auto run = prepareFrom({installed.data()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string list = readFile(defaultDir() / linkList);
  std::vector<std::string> lines;
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("#")) lines.push_back(line);
  }
  std::vector<std::string> expected;
  for (const std::string& file : dataFiles()) {
    if (file != "pen.wav") {
      expected.push_back(file + " " + installed.file(file).string());
    }
  }
  EXPECT_EQ(lines, expected) << list;
  EXPECT_NE(list.find("player's own"), std::string::npos) << list;
}

// One game directory, run from one installation, then another, then the
// first again: each start's links lead to the running one's files, and
// what the player made (a file, a link elsewhere, even a link into an
// installation that the list does not name) is kept throughout.
TEST_F(GameDir, EachStartPointsTheLinksItMadeAtTheRunningInstallation) {
  OtherInstallation first, second;
  fs::create_directories(defaultDir());
  fs::create_directories(home_.path() / "own");
  writeFile(home_.path() / "own" / "clap.wav", "the player's clap");
  fs::create_symlink(home_.path() / "own" / "clap.wav",
                     defaultDir() / "clap.wav");
  writeFile(defaultDir() / "fun.wav", "the player's fun");
  ASSERT_EQ(prepareFrom({first.data()}).status, 0);
  // The player's own choice: the second installation's woods, in place
  // of the link the list names.
  fs::remove(defaultDir() / "woods.wav");
  fs::create_symlink(second.file("woods.wav"), defaultDir() / "woods.wav");
  for (const OtherInstallation* running : {&second, &first, &second}) {
    const auto run = prepareFrom({running->data()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const auto& [file, leads] : links()) {
      if (file == "clap.wav") {
        EXPECT_EQ(leads, home_.path() / "own" / "clap.wav");
      } else if (file == "fun.wav") {
        EXPECT_EQ(readFile(defaultDir() / file), "the player's fun");
      } else if (file == "woods.wav") {
        EXPECT_EQ(leads, second.file("woods.wav"));
      } else {
        EXPECT_EQ(leads, running->file(file)) << file;
      }
    }
  }
}

// What a game directory may hold before there is a list to go by (an
// earlier version made the links), or where the list cannot be used.
struct Beforehand {
  const char* name;
  // What stands where the list goes: nothing, a damaged list, one that
  // cannot be replaced.
  const char* list;
};
void PrintTo(const Beforehand& row, std::ostream* out) { *out << row.name; }

class WithoutAListToGoBy : public GameDir,
                           public ::testing::WithParamInterface<Beforehand> {};

// A link counts as the game's when it leads into kavrin's data (an
// installation's directory of samples and page, or the repository's), and
// is pointed at the running installation; a link elsewhere is the
// player's.
TEST_P(WithoutAListToGoBy, LinksIntoKavrinsDataAreTheGamesOwn) {
  OtherInstallation running;
  fs::create_directories(defaultDir());
  // From the repository (as ./play made them), from another installation,
  // and the player's own folder of samples, which holds no page.
  fs::create_symlink(repoCopyOf("golf.wav"), defaultDir() / "golf.wav");
  fs::create_symlink(repoCopyOf("kavrin.txt"), defaultDir() / "kavrin.txt");
  OtherInstallation earlier;
  fs::create_symlink(earlier.file("splash.wav"), defaultDir() / "splash.wav");
  fs::create_directories(home_.path() / "own");
  for (const std::string& sample : sampleNames()) {
    fs::copy_file(repoCopyOf(sample + ".wav"),
                  home_.path() / "own" / (sample + ".wav"));
  }
  fs::create_symlink(home_.path() / "own" / "hit.wav",
                     defaultDir() / "hit.wav");

  const fs::path list = defaultDir() / linkList;
  const std::string kind = GetParam().list;
  if (kind == "damaged") {
    writeFile(list, "golf.wav " + repoCopyOf("golf.wav").string() +
                        "\n\x01\x02 not a line of the list\n");
  } else if (kind == "a directory") {
    fs::create_directory(list);
  } else if (kind == "read-only") {
    writeFile(list, "# only a header\n");
    fs::permissions(list, fs::perms::owner_read | fs::perms::group_read);
  }

  const auto run = prepareFrom({running.data()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto found = links();
  for (const char* file : {"golf.wav", "kavrin.txt", "splash.wav"}) {
    EXPECT_EQ(found.at(file), running.file(file)) << file;
  }
  EXPECT_EQ(found.at("hit.wav"), home_.path() / "own" / "hit.wav");
  // A list that cannot be replaced is left as it was.
  if (kind == "a directory") {
    EXPECT_TRUE(fs::is_directory(list));
  } else if (kind == "read-only") {
    EXPECT_EQ(readFile(list), "# only a header\n");
  }
  if (kind == "none" || kind == "damaged") {
    EXPECT_NE(readFile(list).find("\ngolf.wav " +
                                  running.file("golf.wav").string() + "\n"),
              std::string::npos);
    EXPECT_EQ(readFile(list).find("hit.wav"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    GameDir, WithoutAListToGoBy,
    ::testing::Values(Beforehand{"NoListYet", "none"},
                      Beforehand{"ADamagedList", "damaged"},
                      Beforehand{"ADirectoryInItsPlace", "a directory"},
                      Beforehand{"AListWithoutWritePermission", "read-only"}),
    [](const auto& row) { return std::string(row.param.name); });

// A link the list names but the player has since replaced with one of
// their own (it leads elsewhere than the list says) is theirs.
TEST_F(GameDir, ALinkThePlayerReplacedIsTheirs) {
  OtherInstallation first, second;
  ASSERT_EQ(prepareFrom({first.data()}).status, 0);
  fs::remove(defaultDir() / "aha.wav");
  fs::create_symlink(second.file("doh.wav"), defaultDir() / "aha.wav");
  ASSERT_EQ(prepareFrom({second.data()}).status, 0);
  ASSERT_EQ(prepareFrom({first.data()}).status, 0);
  EXPECT_EQ(fs::read_symlink(defaultDir() / "aha.wav"), second.file("doh.wav"));
  EXPECT_EQ(fs::read_symlink(defaultDir() / "wow.wav"), first.file("wow.wav"));
  EXPECT_EQ(readFile(defaultDir() / linkList).find("\naha.wav "),
            std::string::npos);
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
  EXPECT_EQ(namesIn(defaultDir()).size(), dataFiles().size() + 3);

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
  // The data must go to one place only: with a usable XDG_DATA_HOME the directory under
  // .local/share is not even created.
  EXPECT_FALSE(fs::exists(defaultDir()));
}

// A relative value would depend on the directory the script is started from. It is passed over
// without an error, and the path printed is the one used when the variable is unset.
TEST_F(GameDir, IgnoresARelativeXdgDataHome) {
  const auto run = prepare("relative/data");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, defaultDir().string() + "\n");
}

TEST_F(GameDir, SaysWhenTheDirectoryCannotBeMade) {
  // Only the parent is created, so that a plain file can take the very name the script needs as a
  // directory. This fails for every user, root included, which withdrawing write permission would
  // not.
  fs::create_directories(defaultDir().parent_path());
  writeFile(defaultDir(), "a file in the way");
  const auto run = prepare();
  EXPECT_EQ(run.status, 1);
  // Standard output is where the script prints the directory's path, so on failure it has to stay
  // empty; the complaint goes to standard error.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "game-dir.sh: cannot use " + defaultDir().string() +
                         " as the game directory\n");
}

TEST_F(GameDir, SaysWhichFileTheInstallationLacks) {
  // One flat directory with the page and all samples but pen.wav. The command is spelled out below
  // because prepare() passes the repository's complete directories; with a single source
  // directory, the message can name exactly that one.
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
                           "\nusage: ./play [--show-meter] [--speak] "
                           "[kavrin|tolvek|murzel|web]\n"
                           "       ./play --check-sound | --help\n");
  }
}

// ./play in a copy of its own with a stand-in for cmake, which records how
// it was called and builds nothing (or pretends to, the first time), and
// one for the launcher the build would make.
class PlayBuilds : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "scripts");
    fs::copy_file(repo() / "play", root_.path() / "play");
    fs::copy_file(repo() / "scripts" / "deps.sh",
                  root_.path() / "scripts" / "deps.sh");
    fs::create_directories(tools_.path());
    writeFile(tools_.path() / "cmake",
              "#!/bin/sh\n"
              "echo \"$*\" >> \"$CMAKE_CALLS\"\n"
              "case \"$1\" in\n"
              "  -S) mkdir -p \"$4/launcher\"; : > \"$4/CMakeCache.txt\"\n"
              "      printf '#!/bin/sh\\necho launcher \"$*\"\\n' "
              "> \"$4/launcher/kavrin-play\"\n"
              "      chmod +x \"$4/launcher/kavrin-play\"\n"
              "      echo '-- Build files have been written' ;;\n"
              "  --build)\n"
              "    if [ -n \"${FAIL_BUILD:-}\" ]; then\n"
              "      echo 'ClubBag.cpp:1: error: no' >&2; exit 2\n"
              "    fi\n"
              "    if [ ! -f \"$2/built\" ]; then\n"
              "      echo 'Consolidate compiler generated dependencies of "
              "target golfcore'\n"
              "      echo '[ 40%] Building CXX object core/ClubBag.cpp.o'\n"
              "      echo '[ 60%] Built target golfcore'\n"
              "      echo '[100%] Linking CXX executable ../bin/kavrin'\n"
              "      : > \"$2/built\"\n"
              "    fi\n"
              "    echo '[100%] Built target kavrin' ;;\n"
              "esac\n");
    fs::permissions(tools_.path() / "cmake", fs::perms::owner_all);
  }
  testing::Outcome play(const std::string& variables = "",
                        const std::string& arguments = "--show-meter") {
    return runShell("env -u CMAKE_BUILD_PARALLEL_LEVEL " + variables +
                    " PATH=" + quoted(tools_.path().string()) + ":\"$PATH\"" +
                    " CMAKE_CALLS=" + quoted(calls().string()) + " " +
                    quoted((root_.path() / "play").string()) + " " + arguments);
  }
  fs::path calls() const { return tools_.path() / "calls"; }
  std::string build() const { return (root_.path() / "build").string(); }
  testing::TempDir root_;
  testing::TempDir tools_;
};

// A first build says what each stage does and shows the build's own work
// (not the targets it finds done); a start with nothing to build says
// nothing before the launcher.
TEST_F(PlayBuilds, AFirstBuildSaysWhatItDoesAndALaterStartSaysNothing) {
  const auto first = play("CMAKE_BUILD_PARALLEL_LEVEL=3");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::regex expected(
      "\\./play: the first start in this copy: checking the Debian packages "
      "the build needs\n"
      "\\./play: configuring the build in build/\n"
      "\\./play: building kavrin and the sound player with 3 jobs\n"
      "\\[ 40%\\] Building CXX object core/ClubBag\\.cpp\\.o\n"
      "\\[100%\\] Linking CXX executable \\.\\./bin/kavrin\n"
      "\\./play: built in [0-9]+ s\n"
      "launcher --show-meter\n");
  EXPECT_TRUE(std::regex_match(first.out, expected)) << first.out;
  EXPECT_EQ(first.err, "");

  const auto again = play("CMAKE_BUILD_PARALLEL_LEVEL=3");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "launcher --show-meter\n");
  EXPECT_EQ(readFile(calls()),
            "-S " + root_.path().string() + " -B " + build() + "\n" +
                "--build " + build() + " -j 3 --target kavrin wplay\n" + "-S " +
                root_.path().string() + " -B " + build() + "\n" + "--build " +
                build() + " -j 3 --target kavrin wplay\n");
}

// The options go to the launcher as they were given; the meter and the
// speech combine, in either order.
TEST_F(PlayBuilds, HandsTheLauncherItsOptions) {
  for (const std::string arguments : {"--speak", "--speak --show-meter tolvek",
                                      "murzel --show-meter --speak"}) {
    const auto run = play("", arguments);
    ASSERT_EQ(run.status, 0) << arguments << ": " << run.err;
    EXPECT_EQ(run.out.substr(run.out.rfind("launcher ")),
              "launcher " + arguments + "\n")
        << run.out;
  }
}

// A build that fails stops ./play with its status, the launcher unstarted.
TEST_F(PlayBuilds, AFailedBuildStartsNothing) {
  const auto run = play("FAIL_BUILD=1");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "ClubBag.cpp:1: error: no\n");
  EXPECT_EQ(run.out.find("launcher"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("built in"), std::string::npos) << run.out;
}

TEST_F(PlayBuilds, RunsAsManyJobsAsCoresOrAsTheEnvironmentSays) {
  const auto cores = runShell("nproc");
  for (const auto& [variables, jobs] :
       {std::pair<std::string, std::string>{
            "", cores.out.substr(0, cores.out.find('\n'))},
        {"CMAKE_BUILD_PARALLEL_LEVEL=2", "2"}}) {
    fs::remove(calls());
    const auto run = play(variables);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(calls()).find(" -j " + jobs + " --target kavrin"),
              std::string::npos)
        << variables << ": " << readFile(calls());
  }
  const auto wrong = play("CMAKE_BUILD_PARALLEL_LEVEL=many");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "./play: CMAKE_BUILD_PARALLEL_LEVEL is a number of jobs, not "
            "\"many\"\n");
}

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
  for (const auto& [entry, command] :
       std::vector<std::pair<std::string, std::string>>{
           {"kavrin", "kavrin"},
           {"kavrin-spoken", "kavrin --speak"},
           {"tolvek", "tolvek"},
           {"murzel", "murzel"}}) {
    const std::string text =
        readFile(share / "applications" / (entry + ".desktop"));
    EXPECT_NE(text.find("\nExec=" + command + "\n"), std::string::npos)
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
  // A chain of two links: golf leads to kavrin-play, which leads to kavrin. The launcher has to
  // follow it to find its libexec directory, because nothing lies beside the link in the home
  // directory. launch() is not used since it starts names from bin() only.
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
  const char* speak = "off";
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Start.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Start& row, std::ostream* out) { *out << row.name; }

class LauncherNames : public Installed,
                      public ::testing::WithParamInterface<Start> {};

TEST_P(LauncherNames, StartTheirProgram) {
  const Start& start = GetParam();
  for (const char* program : {"kavrin", "tolvek", "murzel"}) standIn(program);
  const auto run = launch(start.launcher, start.arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, started(start.program, start.meter, start.speak));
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
              "tolvek", "1"},
        Start{"KavrinSpoken", "kavrin", "--speak", "kavrin", "off", "1"},
        Start{"TolvekSpokenWithMeter", "tolvek", "--speak --show-meter",
              "tolvek", "1", "1"},
        Start{"KavrinPlayMeterThenSpoken", "kavrin-play",
              "--show-meter murzel --speak", "murzel", "1", "1"}),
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
          ? "kavrin-play [--show-meter] [--speak] [kavrin|tolvek|murzel]"
          : name + " [--show-meter] [--speak]";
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
        Refusal{"AnotherProgramsName", "kavrin", "murzel",
                "kavrin starts only kavrin: to start murzel, run \"murzel\" "
                "or \"kavrin-play murzel\""},
        Refusal{"ItsOwnName", "tolvek", "tolvek",
                "tolvek takes no program name: \"tolvek\" alone starts "
                "tolvek"},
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
    EXPECT_NE(help.out.find("  --speak  "), std::string::npos);
    EXPECT_NE(help.out.find("  --check-sound  "), std::string::npos);
    EXPECT_EQ(launch(name, "-h").out, help.out) << name;
    EXPECT_FALSE(fs::exists(gameDir())) << name;
  }
  EXPECT_EQ(testing::projectVersion().find_first_not_of("0123456789."),
            std::string::npos);
}

// The help names the installation's own manual page: by its name where
// man finds it by that (man looks beside every directory on the PATH),
// by its path where it does not.
TEST_F(Installed, TheHelpNamesAManualPageThatManShows) {
  for (const char* name : {"kavrin", "tolvek", "murzel", "kavrin-play"}) {
    const std::string page =
        std::string(name) == "kavrin-play" ? "kavrin" : name;
    const fs::path file =
        prefix_.path() / "share" / "man" / "man6" / (page + ".6.gz");
    const std::string byPath = "man -l " + shellWord(file.string());
    const auto help = launch(name, "--help");
    EXPECT_NE(help.out.find("See the manual page: " + byPath + "\n"),
              std::string::npos)
        << help.out;
    const auto onPath = runShell("PATH=" + quoted(bin().string()) +
                                 ":\"$PATH\" " + environment(kDevice) +
                                 quoted((bin() / name).string()) + " --help");
    EXPECT_NE(onPath.out.find("See the manual page: man 6 " + page + "\n"),
              std::string::npos)
        << onPath.out;
    // Both show the page.
    for (const std::string& command :
         {byPath,
          "PATH=" + quoted(bin().string()) + ":\"$PATH\" man 6 " + page}) {
      const auto shown =
          runShell("MANWIDTH=80 MANPAGER=cat PAGER=cat " + command);
      EXPECT_EQ(shown.status, 0) << command << ": " << shown.err;
      EXPECT_NE(shown.out.find("NAME\n       " + page), std::string::npos)
          << command;
    }
  }
}

// Without a terminal there is nobody to read a notice: with a sound device
// or without, the program says what the manual says (status 1), after the
// game directory has been prepared.
TEST_F(Installed, WithoutATerminalTheProgramSaysItNeedsOneAndEndsWithOne) {
  for (const char* alsa : {kDevice, kNoDevice}) {
    for (const char* name : {"kavrin", "tolvek", "murzel"}) {
      const auto run = launch(name, "", alsa, "q");
      EXPECT_EQ(run.status, 1) << name;
      EXPECT_EQ(run.out, "") << name;
      EXPECT_EQ(run.err,
                std::string(name) +
                    ": standard input and output must be a terminal\n");
      EXPECT_TRUE(fs::is_symlink(gameDir() / "golf.wav")) << name;
    }
  }
  // What needs no terminal still ends well without one.
  standIn("tone-bench");
  for (const char* arguments : {"--help", "--version", "--check-sound"}) {
    const auto run = launch("kavrin", arguments, kNoDevice);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
    EXPECT_FALSE(run.out.empty()) << arguments;
  }
}

TEST_F(LauncherInATerminal,
       WithoutASoundDeviceTheNoticeComesFirstAndAKeyStarts) {
  standIn("tolvek");
  const std::string reason = noDeviceReason();
  auto& pane = open(wide, 40, "tolvek", kNoDevice);
  ASSERT_TRUE(pane.waitForText(
      "\nPress q to leave, or any other key to start tolvek.\n"))
      << pane.screen();
  const std::string notice = pane.screen();
  const std::string readme =
      (prefix_.path() / "share" / "doc" / "kavrin" / "README.md").string();
  for (const std::string& text :
       {"\nNo sound device could be opened:\n  " + reason + "\n",
        std::string("meters of tolvek are heard, not seen"),
        "\"When nothing is heard\" in the README:\n  " + readme + "\n",
        std::string("or the manual page (man -l "),
        std::string("start tolvek with --show-meter")}) {
    EXPECT_NE(notice.find(text), std::string::npos) << text << "\n" << notice;
  }
  // The README the notice names is there, with the section it names.
  EXPECT_NE(readFile(readme).find("When nothing is heard"), std::string::npos);
  EXPECT_FALSE(fs::exists(gameDir())) << "nothing is prepared before the key";
  // The program comes after the key.
  pane.sendKeys({"x"});
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find("start tolvek.\n" + started("tolvek")),
            std::string::npos)
      << pane.screen();
}

TEST_F(LauncherInATerminal, QAtTheNoticeEndsWithoutStartingTheProgram) {
  standIn("kavrin");
  for (const char* key : {"q", "Q"}) {
    auto& pane = open(wide, 40, "kavrin", kNoDevice);
    ASSERT_TRUE(pane.waitForText("Press q to leave")) << pane.screen();
    pane.sendKeys({key});
    ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
    EXPECT_EQ(pane.screen().find(started("kavrin")), std::string::npos)
        << key << "\n"
        << pane.screen();
  }
}

TEST_F(LauncherInATerminal, WithTheMeterOnTheNoticeSaysSo) {
  standIn("murzel");
  auto& pane = open(wide, 40, "murzel --show-meter", kNoDevice);
  ASSERT_TRUE(pane.waitForText("Press q to leave")) << pane.screen();
  EXPECT_NE(
      pane.screen().find("\nThe meter you can see is on (--show-meter).\n"),
      std::string::npos)
      << pane.screen();
  EXPECT_EQ(pane.screen().find("start murzel with --show-meter"),
            std::string::npos);
  pane.sendKeys({"Space"});
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find(started("murzel", "1")), std::string::npos)
      << pane.screen();
}

TEST_F(LauncherInATerminal, WithARunningSoundServerNothingIsShown) {
  standIn("kavrin");
  auto& pane =
      run(wide, 40,
          "env -u ALSA_CONFIG_PATH " +
              quoted(repo().string() + "/tests/support/with-pipewire.sh") +
              " " + quoted((bin() / "kavrin").string()));
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find("\n" + started("kavrin") + "exit-status=0\n"),
            std::string::npos)
      << pane.screen();
  EXPECT_EQ(pane.screen().find("No sound device"), std::string::npos);
}

TEST_F(LauncherInATerminal, AFailedStartWaitsForAKey) {
  standIn("kavrin", 1, "kavrin: the terminal is too small");
  auto& pane = open(80, 25, "kavrin");
  ASSERT_TRUE(pane.waitForText("\nPress any key to close.\n")) << pane.screen();
  EXPECT_NE(pane.screen().find("\nkavrin: the terminal is too small\n"),
            std::string::npos);
  // Still waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The pause gives a launcher that does not wait the time to end and print its status. After the
  // key, the status must still be the program's 1.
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
};
void PrintTo(const Room& row, std::ostream* out) { *out << row.name; }

class MeterRoom : public LauncherInATerminal,
                  public ::testing::WithParamInterface<Room> {};

// Every process now and its parent, from /proc.
std::map<pid_t, pid_t> parentsNow() {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    try {
      stat = readFile(entry.path() / "stat");
    } catch (const std::ios_base::failure&) {
      continue;  // it ended while it was read (ESRCH): it is not there now
    }
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    parents[std::stoi(name)] = parent;
  }
  return parents;
}

// The first child of `pid` (0: none).
pid_t childOf(pid_t pid) {
  for (const auto& [child, parent] : parentsNow()) {
    if (parent == pid) return child;
  }
  return 0;
}

// The processes that descend from `pid` now.
std::set<pid_t> descendantsOf(pid_t pid) {
  const std::map<pid_t, pid_t> parents = parentsNow();
  std::set<pid_t> found;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [child, parent] : parents) {
      if ((parent == pid || found.count(parent)) && !found.count(child)) {
        found.insert(child);
        grew = true;
      }
    }
  }
  return found;
}

bool gone(pid_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

struct PassedSignal {
  const char* name;
  int signal;
  // Sent to the program as well, as pkill -x finds both by the game's
  // name, or as the terminal sends Ctrl-C to both.
  bool toTheProgramToo;
};
void PrintTo(const PassedSignal& row, std::ostream* out) { *out << row.name; }

class SignalToTheLauncher : public LauncherInATerminal,
                            public ::testing::WithParamInterface<PassedSignal> {
};

// A signal that ends a program, sent to the launcher while the game runs
// its shell with a job: the game ends as if it had got it itself (its
// terminal given back, the shell and its job ended), nothing of it is left
// running, and the status is the one the manual lists.
TEST_P(SignalToTheLauncher, EndsTheGameAsTheSignalWouldAndLeavesNothing) {
  const PassedSignal& passed = GetParam();
  fs::create_directories(gameDir());
  writeFile(gameDir() / "kavrin.cfg", "wplay /q\r\n");
  auto& pane = open(80, 25, "kavrin");
  ASSERT_TRUE(pane.waitForCells(10, 22, U" Would You Like Instructions? <Y/N>"))
      << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"Escape"}, [&] {
    return pane.cells(25, 1, 21) == U" Press y to exit game";
  })) << pane.screen();
  pane.sendKeys({"s"});
  ASSERT_TRUE(pane.waitForText("Type exit to return to the golf game."))
      << pane.screen();
  const fs::path jobFile = home_.path() / "job";
  pane.typeLine("sh -c 'echo $$ > " + quoted(jobFile.string()) +
                "; exec sleep 900'");
  ASSERT_TRUE(pane.waitFor([&] { return !readFile(jobFile).empty(); }))
      << pane.screen();

  // The pane's shell started the launcher, which started the program.
  const pid_t launcher = childOf(std::stoi(pane.display("#{pane_pid}")));
  ASSERT_GT(launcher, 0);
  const pid_t program = childOf(launcher);
  ASSERT_GT(program, 0);
  const std::set<pid_t> game = descendantsOf(launcher);
  ASSERT_GE(game.size(), 3u) << "the program, its shell and the job";
  ASSERT_EQ(kill(launcher, passed.signal), 0);
  if (passed.toTheProgramToo) kill(program, passed.signal);

  EXPECT_TRUE(pane.waitForText(
      "exit-status=" + std::to_string(128 + passed.signal) + "\n"))
      << pane.screen();
  for (const pid_t pid : game) {
    EXPECT_TRUE(pane.waitFor([&] { return gone(pid); }))
        << "process " << pid << " of the game is left";
    if (!gone(pid)) kill(pid, SIGKILL);
  }
  EXPECT_TRUE(gone(launcher));
  // The terminal as the shell had it before.
  EXPECT_EQ(pane.display("#{alternate_on}"), "0");
  EXPECT_EQ(pane.display("#{cursor_flag}"), "1");
  pane.typeLine(
      "echo modes: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo "
      "-e -icanon -e -echo)");
  EXPECT_TRUE(pane.waitForText("\nmodes: icanon echo\n")) << pane.screen();
}

INSTANTIATE_TEST_SUITE_P(
    Installed, SignalToTheLauncher,
    ::testing::Values(PassedSignal{"Term", SIGTERM, false},
                      PassedSignal{"Hup", SIGHUP, false},
                      PassedSignal{"Int", SIGINT, false},
                      PassedSignal{"Quit", SIGQUIT, false},
                      PassedSignal{"TermToBoth", SIGTERM, true},
                      PassedSignal{"IntToBoth", SIGINT, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Whether the meter can be drawn is the program's to say, once it has
// asked the terminal to grow: the launcher starts it without a word of it,
// whatever the terminal's size.
TEST_P(MeterRoom, TheLauncherLeavesTheMeterToTheProgram) {
  const Room& room = GetParam();
  standIn("murzel");
  auto& pane = open(room.columns, room.rows, "murzel --show-meter");
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_EQ(pane.screen().find("will not be drawn"), std::string::npos)
      << pane.screen();
  EXPECT_EQ(pane.screen().find("Press q"), std::string::npos) << pane.screen();
}

// The launcher that ./play starts in a clone, where no manual page is
// installed: what it tells the reader to open is there (the sound notice
// names it as the help does).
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
    const auto help = runShell(environment + launcher + " --help");
    EXPECT_NE(
        help.out.find("See the manual page: man -l " + shellWord(page) + "\n"),
        std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.find("man 6"), std::string::npos) << help.out;
    const auto shown =
        runShell("LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat man -l " +
                 quoted(page));
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("NAME\n       " + std::string(program)),
              std::string::npos)
        << shown.out.substr(0, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(Installed, MeterRoom,
                         ::testing::Values(Room{"Exactly80x25", 80, 25},
                                           Room{"NineColumnsSpare", 89, 25},
                                           Room{"ARowSpare", 80, 26},
                                           Room{"TenColumnsSpare", 90, 25}),
                         [](const auto& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace golf
