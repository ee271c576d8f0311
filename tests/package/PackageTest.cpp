// The Debian package that ./package builds (./test builds it before the
// tests run): its files in the games layout, its control data, lintian's
// verdict, and the launcher of the package extracted into a temporary root,
// played in a terminal from the first screen to the farewell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "package/Extracted.h"
#include "support/Samples.h"
#include "support/Tmux.h"

namespace golf::package {
namespace {

using testing::quoted;
using testing::readFile;
using testing::runShell;

const std::vector<std::string>& samples() { return testing::sampleNames(); }

// Compares the whole listing with a fixed map of paths and link targets, so a missing file, an
// extra file and a link that points elsewhere all fail. A file added to the package has to be
// added here too.
TEST_F(Package, HoldsTheGamesLayoutAndNothingGenericOnThePath) {
  std::map<std::string, std::string> expected = {
      {"/usr/games/kavrin", ""},
      {"/usr/games/tolvek", "kavrin"},
      {"/usr/games/murzel", "kavrin"},
      {"/usr/games/kavrin-play", "kavrin"},
      {"/usr/lib/games/kavrin/kavrin", ""},
      {"/usr/lib/games/kavrin/tolvek", ""},
      {"/usr/lib/games/kavrin/murzel", ""},
      {"/usr/lib/games/kavrin/wplay", ""},
      {"/usr/lib/games/kavrin/plany", "wplay"},
      {"/usr/lib/games/kavrin/nusound", "wplay"},
      {"/usr/lib/games/kavrin/game-dir.sh", ""},
      {"/usr/lib/games/kavrin/tone-bench", ""},
      {"/usr/share/games/kavrin/kavrin.txt", ""},
      {"/usr/share/man/man6/kavrin.6.gz", ""},
      {"/usr/share/man/man6/tolvek.6.gz", ""},
      {"/usr/share/man/man6/murzel.6.gz", ""},
      {"/usr/share/man/man6/kavrin-play.6.gz", "kavrin.6.gz"},
      {"/usr/share/applications/kavrin.desktop", ""},
      {"/usr/share/applications/tolvek.desktop", ""},
      {"/usr/share/applications/murzel.desktop", ""},
      {"/usr/share/icons/hicolor/scalable/apps/kavrin.svg", ""},
      {"/usr/share/metainfo/io.github.kavrin.kavrin.metainfo.xml", ""},
      {"/usr/share/doc/kavrin/copyright", ""},
      {"/usr/share/doc/kavrin/changelog.gz", ""},
      {"/usr/share/doc/kavrin/README.md", ""},
  };
  for (const std::string& name : samples()) {
    expected["/usr/share/games/kavrin/" + name + ".wav"] = "";
  }
  std::map<std::string, std::string> files;
  // "/usr/games" is dropped because "/usr/games/kavrin" lies below it. A directory with no
  // expected file below it stays in the map and fails the comparison.
  for (const auto& [path, target] : contents(deb_)) {
    // Directories are named by the files below them.
    const bool directory = std::any_of(
        expected.begin(), expected.end(),
        [&](const auto& entry) { return entry.first.starts_with(path + "/"); });
    if (!directory) files[path] = target;
  }
  EXPECT_EQ(files, expected);
  // This holds apart from the table above: even a path that had been added to the expected files
  // would fail here if it lay in /usr/bin.
  for (const auto& [path, target] : files) {
    EXPECT_FALSE(path.starts_with("/usr/bin/")) << path;
  }
}

TEST_F(Package, ControlDataHasASummaryADescriptionAndComputedDependencies) {
  EXPECT_EQ(field("Package"), "kavrin\n");
  EXPECT_EQ(field("Version"), testing::projectVersion() + "\n");
  EXPECT_EQ(field("Section"), "games\n");
  const std::string description = field("Description");
  const std::string summary = firstLine(description);
  EXPECT_NE(summary.find(' '), std::string::npos) << summary;
  EXPECT_LE(summary.size(), 80u);
  // The extended description follows on its own lines.
  EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 4)
      << description;
  const std::string depends = field("Depends");
  for (const char* library :
       {"libasound2", "libc6", "libncursesw6", "libspeechd2"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }
  // The words are said by the speech server, where one is installed.
  EXPECT_EQ(field("Recommends"), "speech-dispatcher\n");
}

// cpack run again in the package's build directory, minutes after
// ./package, makes the same bytes: every time stamp in the package is one
// date of the sources, not the time of the build.
TEST_F(Package, PackingAgainMakesTheSameBytesDatedByTheSources) {
  testing::TempDir again;
  // The second package goes to a directory of its own, so the first one is still there to compare
  // with. SOURCE_DATE_EPOCH is removed from the environment so that a value inherited from the
  // caller cannot be what makes the dates agree.
  const auto run = runShell("cd " + quoted(testing::packageDir()) +
                            " && env -u SOURCE_DATE_EPOCH cpack -G DEB -B " +
                            quoted(again.path().string()));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const fs::path second = again.path() / deb_.filename();
  ASSERT_TRUE(fs::exists(second)) << run.out;
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files when they differ.
  EXPECT_TRUE(readFile(second) == readFile(deb_))
      << "two packings of " << testing::packageDir() << " differ";

  // The dates of every file in the archive, its control part included, to
  // the second, and of its members, to the minute (as ar shows them).
  const std::string q = quoted(deb_.string());
  // Fields 4 and 5 of tar's long listing are the date and the time. sort -u folds equal stamps
  // into one line, which date turns into seconds since the epoch. Both tar and date work in UTC;
  // with different zones the result would be shifted by hours.
  const auto files = runShell(
      "{ dpkg-deb --ctrl-tarfile " + q + " | TZ=UTC tar -tv --full-time; " +
      "dpkg-deb --fsys-tarfile " + q + " | TZ=UTC tar -tv --full-time; } | " +
      "awk '{print $4, $5}' | sort -u | " +
      "while read -r d t; do date -u -d \"$d $t\" +%s; done");
  ASSERT_EQ(files.status, 0) << files.err;
  // Has to be an ASSERT: with no output at all, the std::stol below would throw instead of
  // reporting a failed check.
  ASSERT_EQ(std::count(files.out.begin(), files.out.end(), '\n'), 1)
      << "more than one time stamp:\n"
      << files.out;
  const long stamp = std::stol(files.out);
  // ar prints month, day, time and year as fields 4 to 7, so awk puts the year before the time for
  // date to read.
  const auto members = runShell(
      "TZ=UTC ar tv " + q +
      " | awk '{print $4, $5, $7, $6}' | sort -u | "
      "while read -r m d y t; do date -u -d \"$m $d $y $t\" +%s; done");
  ASSERT_EQ(members.status, 0) << members.err;
  // The division drops the seconds that ar does not show: a stamp of 125 becomes 120. Members with
  // different times would give several lines and fail as well.
  EXPECT_EQ(members.out, std::to_string(stamp / 60 * 60) + "\n");
  // That date is the changelog's or one of the sources' commits.
  const auto changelog =
      runShell("sed -n 's/^ -- .*>  //p' " +
               quoted(testing::sourceDir() + "/packaging/changelog.in") +
               " | head -1 | xargs -I{} date -d {} +%s");
  std::vector<long> known = {std::stol(changelog.out)};
  // Outside a git checkout this prints nothing and the error text is discarded, which leaves the
  // changelog's date as the only one accepted.
  const auto commits = runShell("git -C " + quoted(testing::sourceDir()) +
                                " log --format=%ct 2>/dev/null");
  std::istringstream in(commits.out);
  for (long t; in >> t;) known.push_back(t);
  EXPECT_TRUE(std::any_of(known.begin(), known.end(),
                          [&](long t) { return t == stamp; }))
      << "the package is dated " << stamp
      << ", neither the changelog's date nor a commit's";
}

TEST_F(Package, LintianFindsNoErrors) {
  const auto run = runShell("lintian " + quoted(deb_.string()));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The loop names each error line in the test's report; warnings, which start with "W: ", do not
  // fail it.
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    EXPECT_FALSE(line.starts_with("E: ")) << line;
  }
}

TEST_F(Extracted, ProgramsAreStrippedAndTheVersionIsTheProjects) {
  for (const char* program :
       {"kavrin", "tolvek", "murzel", "wplay", "tone-bench"}) {
    const auto run = runShell(
        "file -b " +
        quoted((usr() / "lib" / "games" / "kavrin" / program).string()));
    EXPECT_NE(run.out.find("ELF"), std::string::npos) << run.out;
    // The comma matters: for a program that still has its symbols, file prints ", not stripped",
    // which a search for "stripped" alone would also match.
    EXPECT_NE(run.out.find(", stripped"), std::string::npos)
        << program << ": " << run.out;
  }
  // murzel is a link to the kavrin launcher, so this also checks that the launcher answers to the
  // name it was called by, from a root other than the system's.
  const auto version =
      runShell(quoted((usr() / "games" / "murzel").string()) + " --version");
  EXPECT_EQ(version.out, "murzel " + testing::projectVersion() + "\n");
  const auto changelog = runShell(
      "gzip -dc " +
      quoted((usr() / "share" / "doc" / "kavrin" / "changelog.gz").string()));
  EXPECT_EQ(firstLine(changelog.out), "kavrin (" + testing::projectVersion() +
                                          ") unstable; urgency=medium");
  const std::string copyright =
      readFile(usr() / "share" / "doc" / "kavrin" / "copyright");
  EXPECT_NE(copyright.find("\nCopyright "), std::string::npos);
}

// Plays one whole session in a shell inside tmux. Each step asserts the screen it should reach
// before the next key is sent, since a key that arrived on the wrong screen would make later
// failures hard to read.
TEST_F(Extracted, TheLauncherPlaysFromTheFirstScreenToTheFarewell) {
  if (!testing::Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  // No sound device (an ALSA set-up without one), so the notice comes first.
  testing::writeFile(home_.path() / "alsa.conf", "");
  const fs::path data = home_.path() / "data";
  const fs::path game = data / "kavrin";
  // The home and data directories are temporary, so the user's own game files are neither read nor
  // changed. ENV and PS1 give dash no start-up file and a known prompt, which the first wait looks
  // for.
  testing::Tmux pane(
      80, 25,
      "env HOME=" + quoted(home_.path().string()) +
          " XDG_DATA_HOME=" + quoted(data.string()) +
          " ALSA_CONFIG_PATH=" + quoted((home_.path() / "alsa.conf").string()) +
          " ENV=/dev/null PS1='$ ' /bin/dash");
  ASSERT_TRUE(pane.waitForRow(1, "$"));
  pane.sendText(quoted((usr() / "games" / "kavrin").string()) +
                "; echo exit-status=$?");
  pane.sendKeys({"Enter"});

  ASSERT_TRUE(
      pane.waitForText("Press q to leave, or any other key to start "
                       "kavrin."))
      << pane.screen();
  EXPECT_NE(pane.screen().find("No sound device could be opened:\n  "),
            std::string::npos)
      << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"x"}, [&] {
    // The count of cells must equal the length of the text, here 12, because the whole strings are
    // compared.
    return pane.cells(12, 1, 12) == U" 3 = nusound";
  })) << pane.screen();
  EXPECT_TRUE(pane.waitForCells(
      8, 1, U" Please press the number of the sound player program to try"));
  // The game directory was prepared from the extracted data.
  const fs::path share = usr() / "share" / "games" / "kavrin";
  for (const std::string& name : samples()) {
    EXPECT_TRUE(readFile(game / (name + ".wav")) ==
                readFile(share / (name + ".wav")))
        << name;
  }
  EXPECT_EQ(readFile(game / "kavrin.txt"), readFile(share / "kavrin.txt"));

  ASSERT_TRUE(pane.sendUntil({"1"}, [&] {
    return pane.cells(15, 1, 33) == U" Press y to use this sound player";
  })) << pane.screen();
  ASSERT_TRUE(pane.sendUntil({"y"}, [&] {
    return pane.cells(25, 5, 14) == U" Press any key";
  })) << pane.screen();
  // The choice is on disk by the time the next screen shows: key 1 picked wplay and y confirmed
  // it. The line ends in CR LF, and readFile has to deliver both for this to match.
  EXPECT_EQ(readFile(game / "kavrin.cfg"), "wplay /q\r\n");
  ASSERT_TRUE(pane.sendUntil({"Escape"}, [&] {
    return pane.cells(25, 1, 21) == U" Press y to exit game";
  })) << pane.screen();
  // Sent once and without a screen to wait for: when the game has left, a further y would be typed
  // at the shell's prompt.
  pane.sendKeys({"y"});
  // The typed command holds "exit-status=$?", so only the line echoed after the game has ended can
  // match, and only if it ended with 0.
  EXPECT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
}

}  // namespace
}  // namespace golf::package
