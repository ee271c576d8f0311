// What the package tells a user, read from the package itself: the manual
// pages as man shows them (the paths they name, their NAME lines as apropos
// finds them, the exit statuses they give), the menu entries, the software
// centres' description, and the sound check the manual names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "package/Extracted.h"

namespace golf::package {
namespace {

using testing::quoted;
using testing::readFile;
using testing::runShell;

const char* const kPages[] = {"kavrin", "tolvek", "murzel"};

// Every absolute path a page names below /usr.
std::set<std::string> usrPaths(const std::string& text) {
  std::set<std::string> paths;
  const std::regex path("/usr/[^\\s,;:)]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path);
       it != std::sregex_iterator(); ++it) {
    std::string found = it->str();
    while (found.back() == '.') found.pop_back();
    paths.insert(found);
  }
  return paths;
}

TEST_F(Extracted, ManualPagesNameTheInstalledPathsAndEachIsThere) {
  for (const std::string page : kPages) {
    // Wide enough that no path is broken over two lines.
    const std::string shown = rendered(man6() / (page + ".6.gz"), 200);
    const std::string files = section(shown, "FILES");
    for (const std::string& path :
         {"/usr/games/" + page, std::string("/usr/lib/games/kavrin/"),
          std::string("/usr/share/games/kavrin/")}) {
      EXPECT_NE(files.find(path), std::string::npos)
          << page << " names no " << path << " in\n"
          << files;
    }
    const std::string sound = section(shown, "SOUND");
    EXPECT_NE(sound.find("/usr/lib/games/kavrin"), std::string::npos)
        << page << ":\n"
        << sound;
    const std::set<std::string> named = usrPaths(shown);
    EXPECT_GE(named.size(), 3u) << page;
    for (const std::string& path : named) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(root_.path() / path.substr(1))))
          << page << " names " << path << ", which the package lacks";
    }
  }
}

// `apropos golf` finds every name of the package: mandb takes the names
// and descriptions as lexgrog reads them.
TEST_F(Extracted, ManualNameLinesAreFoundByAproposGolf) {
  std::map<std::string, std::string> found;  // name -> description
  for (const char* page : {"kavrin", "tolvek", "murzel", "kavrin-play"}) {
    const auto run = runShell(
        "lexgrog " + quoted((man6() / (std::string(page) + ".6.gz")).string()));
    ASSERT_EQ(run.status, 0) << page << ": " << run.out << run.err;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, std::regex(": \"(\\S+) - (.*)\"$"))) {
        found[m[1]] = m[2];
      }
    }
  }
  for (const char* name : {"kavrin", "kavrin-play", "tolvek", "murzel"}) {
    ASSERT_EQ(found.count(name), 1u) << name;
    EXPECT_NE(found[name].find("golf"), std::string::npos)
        << name << ": " << found[name];
  }
}

struct MenuEntry {
  const char* file;
  const char* name;
  const char* exec;
};

TEST_F(Extracted, MenuEntriesOpenTheirProgramInATerminal) {
  const MenuEntry entries[] = {
      {"kavrin", "kavrin", "kavrin"},
      // Beside kavrin's, for players who cannot see the screen.
      {"kavrin-spoken", "kavrin (spoken)", "kavrin --speak"},
      {"tolvek", "tolvek", "tolvek"},
      {"murzel", "murzel", "murzel"},
  };
  for (const MenuEntry& entry : entries) {
    const std::string text = readFile(usr() / "share" / "applications" /
                                      (std::string(entry.file) + ".desktop"));
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const auto equals = line.find('=');
      if (equals != std::string::npos) {
        keys[line.substr(0, equals)] = line.substr(equals + 1);
      }
    }
    EXPECT_EQ(keys["Type"], "Application") << entry.file;
    EXPECT_EQ(keys["Name"], entry.name) << entry.file;
    // The programs need a terminal: without one the menu would start them
    // with nowhere to draw.
    EXPECT_EQ(keys["Terminal"], "true") << entry.file;
    EXPECT_EQ(keys["Exec"], entry.exec) << entry.file;
    const std::string exec = entry.exec;
    const std::string program = exec.substr(0, exec.find(' '));
    EXPECT_TRUE(fs::exists(usr() / "games" / program)) << entry.file;
    // The launcher takes the options the entry gives it (an option it
    // refused would end it, status 2, before the help).
    const auto help = runShell(quoted((usr() / "games" / program).string()) +
                               exec.substr(program.size()) + " --help");
    EXPECT_EQ(help.status, 0) << entry.file << ": " << help.err;
    EXPECT_TRUE(fs::exists(usr() / "share" / "icons" / "hicolor" / "scalable" /
                           "apps" / (keys["Icon"] + ".svg")))
        << entry.file;
  }
}

TEST_F(Extracted, TheSoftwareCentresDescriptionIsValid) {
  const fs::path metainfo =
      usr() / "share" / "metainfo" / "io.github.kavrin.kavrin.metainfo.xml";
  const std::string text = readFile(metainfo);
  ASSERT_FALSE(text.empty()) << metainfo;
  EXPECT_NE(text.find("<id>io.github.kavrin.kavrin</id>"), std::string::npos);
  EXPECT_NE(text.find("<release version=\"" + testing::projectVersion() + "\""),
            std::string::npos);
  // The file alone, then with what it points to in the unpacked tree (the
  // menu entry it launches).
  for (const std::string& check :
       {"validate --no-net --pedantic " + quoted(metainfo.string()),
        "validate-tree --no-net " + quoted(root_.path().string())}) {
    const auto run = runShell("appstreamcli " + check);
    EXPECT_EQ(run.status, 0) << check << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("Validation was successful."), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(": "), std::string::npos) << "a remark:\n"
                                                     << run.out;
  }
  for (const char* binary : {"kavrin", "tolvek", "murzel", "kavrin-play"}) {
    EXPECT_NE(text.find("<binary>" + std::string(binary) + "</binary>"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(fs::symlink_status(usr() / "games" / binary)));
  }
}

struct SoundSetUp {
  const char* name;
  bool server;  // a private audio server, or no device at all
};
void PrintTo(const SoundSetUp& row, std::ostream* out) { *out << row.name; }

class CheckSound : public Extracted,
                   public ::testing::WithParamInterface<SoundSetUp> {};

// The measurement the README and the manual send a user to.
TEST_P(CheckSound, TheInstalledCommandMeasuresTheLatency) {
  const SoundSetUp& setUp = GetParam();
  const std::string manual = rendered(man6() / "kavrin.6.gz");
  EXPECT_NE(section(manual, "OPTIONS").find("--check-sound"),
            std::string::npos);
  EXPECT_NE(section(manual, "SOUND").find("kavrin --check-sound"),
            std::string::npos);
  const std::string launcher = quoted((usr() / "games" / "kavrin").string());
  std::string command;
  if (setUp.server) {
    command = "env -u ALSA_CONFIG_PATH " +
              quoted(testing::sourceDir() + "/tests/support/with-pipewire.sh") +
              " " + launcher + " --check-sound";
  } else {
    testing::writeFile(home_.path() / "alsa.conf", "");
    command = "env ALSA_CONFIG_PATH=" +
              quoted((home_.path() / "alsa.conf").string()) + " " + launcher +
              " --check-sound";
  }
  const auto run =
      runShell("env HOME=" + quoted(home_.path().string()) + " " + command);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string first = firstLine(run.out);
  if (setUp.server) {
    EXPECT_TRUE(
        std::regex_match(first, std::regex("audio output latency: [0-9]+ ms")))
        << first;
  } else {
    EXPECT_EQ(first, "audio output latency: none");
  }
  // Every simulated latency, both meters, both directions: all notes right.
  const std::regex attribution(
      "heard-note attribution: (swing|putt) (rise|fall) latency [0-9]+ ms: "
      "([0-9]+)/([0-9]+) notes");
  int lines = 0;
  for (auto it =
           std::sregex_iterator(run.out.begin(), run.out.end(), attribution);
       it != std::sregex_iterator(); ++it) {
    ++lines;
    EXPECT_EQ((*it)[3], (*it)[4]) << it->str();
  }
  EXPECT_EQ(lines, 20) << run.out;
  // It starts no game and prepares no game directory.
  EXPECT_FALSE(fs::exists(home_.path() / ".local" / "share" / "kavrin"));
}

INSTANTIATE_TEST_SUITE_P(Package, CheckSound,
                         ::testing::Values(SoundSetUp{"NoDevice", false},
                                           SoundSetUp{"AudioServer", true}),
                         [](const auto& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace golf::package
