// The launcher under --speak in a terminal, against a speech server of the
// test's own (SPEECHD_ADDRESS, which spd-say honours as libspeechd does):
// its notices are said as they are shown, the program is told to speak
// (KAVRIN_SPEAK=1) and its words reach the same server, and without a
// server to reach the launcher says so on the screen and through
// espeak-ng, and starts the program all the same. Every server a test
// starts, and every stand-in voice, ends with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/InstalledLauncher.h"
#include "assets/Shell.h"
#include "support/ScratchDir.h"
#include "support/SsipListener.h"

namespace golf {
namespace {

using testing::quoted;
using testing::readFile;
using testing::ScratchDir;
using testing::SsipListener;
using testing::writeFile;

const std::string startPrompt = "Press q to leave, or any other key to start ";

class SpokenLauncher : public LauncherInATerminal {
 protected:
  void SetUp() override {
    LauncherInATerminal::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sockets_.emplace("ssip");
    server_.emplace(sockets_->path() / "speechd.sock");
  }
  void TearDown() override {
    // The terminal first, and with it the launcher and the program; then
    // the server they spoke to.
    pane_.reset();
    server_.reset();
  }
  // The launcher `line` in a pane, its speech server the test's own.
  testing::Tmux& speaking(int columns, int rows, const std::string& line,
                          const std::string& alsa = kDevice,
                          const std::string& variables = "") {
    return run(columns, rows,
               "SPEECHD_ADDRESS=" + quoted(server_->address()) + " " +
                   variables + " " + quoted(bin() / "") + line,
               alsa);
  }
  // The text of the first SPEAK that begins with `head`, once it came.
  std::optional<std::string> spoken(const std::string& head) {
    std::optional<std::string> found;
    server_->waitFor([&](const auto&) {
      for (const std::string& said : server_->said()) {
        if (said.starts_with("SPEAK " + head)) {
          found = said.substr(6);
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::optional<ScratchDir> sockets_;
  std::optional<SsipListener> server_;
};

TEST_F(SpokenLauncher, TheNoticeIsSaidAsShownAndTheKeyStartsTheProgramSpoken) {
  standIn("tolvek");
  auto& pane = speaking(wide, 40, "tolvek --speak", kNoDevice);
  ASSERT_TRUE(pane.waitForText("\n" + startPrompt + "tolvek.\n"))
      << pane.screen();
  const std::optional<std::string> notice =
      spoken("No sound device could be opened:\n");
  ASSERT_TRUE(notice) << ::testing::PrintToString(server_->said());
  // Word for word what the screen shows, from the first line to the prompt.
  EXPECT_TRUE(notice->ends_with("\n\n" + startPrompt + "tolvek.")) << *notice;
  EXPECT_NE(pane.screen().find("\n" + *notice + "\n"), std::string::npos)
      << *notice << "\n--\n"
      << pane.screen();
  EXPECT_NE(notice->find(noDeviceReason()), std::string::npos) << *notice;
  // At the priority that the program's first words cut short.
  std::vector<std::string> settings;
  for (const SsipListener::Received& r : server_->received()) {
    if (r.what.starts_with("SPEAK")) break;
    settings.push_back(r.what);
  }
  EXPECT_EQ(settings.back(), "SET SELF PRIORITY TEXT")
      << ::testing::PrintToString(settings);

  pane.sendKeys({"x"});
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find(startPrompt + "tolvek.\n" +
                               started("tolvek", "off", "1")),
            std::string::npos)
      << pane.screen();
  EXPECT_EQ(server_->said().size(), 1u)
      << ::testing::PrintToString(server_->said());
}

// With a sound device there is nothing to tell: the launcher only makes
// sure that the server answers, says nothing, and hands both options on.
TEST_F(SpokenLauncher, WithNothingToTellNothingIsSaidBeforeTheProgram) {
  standIn("kavrin");
  auto& pane = speaking(80, 25, "kavrin-play --speak --show-meter");
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find("\n" + started("kavrin", "1", "1")),
            std::string::npos)
      << pane.screen();
  EXPECT_EQ(pane.screen().find("Press"), std::string::npos) << pane.screen();
  EXPECT_EQ(server_->connectionsAccepted(), 1);
  EXPECT_TRUE(server_->said().empty())
      << ::testing::PrintToString(server_->said());
}

// A terminal too small, heard: the real program says its request to
// enlarge it, and when the player leaves there (q), the launcher says why
// kavrin ended with the wait for the key that closes the window, as it
// shows them once kavrin has given the terminal back.
TEST_F(SpokenLauncher, ATerminalTooSmallIsSaidAndSoIsLeavingIt) {
  auto& pane = speaking(60, 20, "kavrin --speak");
  ASSERT_TRUE(
      spoken("The terminal is 60 columns by 20 rows.\n"
             "Please make the terminal at least 80 columns by 25 "
             "rows."))
      << ::testing::PrintToString(server_->said());
  pane.sendKeys({"q"});
  const std::string closing =
      "kavrin: the terminal is smaller than 80 columns by 25 rows\n"
      "Press any key to close.";
  const std::optional<std::string> said = spoken("kavrin:");
  ASSERT_TRUE(said) << ::testing::PrintToString(server_->said());
  EXPECT_EQ(*said, closing);
  ASSERT_TRUE(pane.waitForText("\n" + closing + "\n")) << pane.screen();
  pane.sendKeys({"x"});
  EXPECT_TRUE(pane.waitForText("\nexit-status=1\n")) << pane.screen();
}

// Both options reach the real program: at 80x25, which has no room for
// the meter that can be seen, murzel says the meter's notice through the
// same server, and after the key its first screen.
TEST_F(SpokenLauncher, BothOptionsReachTheProgramWhichSaysItsOwnWords) {
  auto& pane = speaking(80, 25, "murzel --show-meter --speak");
  ASSERT_TRUE(pane.waitForText("so the meter will not be drawn"))
      << pane.screen();
  const std::optional<std::string> notice =
      spoken("The meter you can see (--show-meter) needs a spare row");
  ASSERT_TRUE(notice) << ::testing::PrintToString(server_->said());
  EXPECT_TRUE(notice->ends_with("\nPress any key to play without it."))
      << *notice;
  const std::size_t before = server_->said().size();
  pane.sendKeys({"x"});
  ASSERT_TRUE(server_->waitFor([&](const auto&) {
    const std::vector<std::string> said = server_->said();
    return said.size() > before && said.back().starts_with("SPEAK ");
  })) << ::testing::PrintToString(server_->said());
  // The words of murzel's first screen, not the notice again.
  EXPECT_EQ(server_->said().back().find("meter you can see"),
            std::string::npos);
  // The launcher's check of the server said nothing: every word came
  // after murzel had connected.
  EXPECT_EQ(server_->clients(),
            (std::vector<std::string>{"spd-say", "murzel"}));
  bool murzelConnected = false;
  for (const SsipListener::Received& r : server_->received()) {
    if (r.what.find(":murzel:") != std::string::npos) murzelConnected = true;
    EXPECT_TRUE(murzelConnected || !r.what.starts_with("SPEAK")) << r.what;
  }
  pane.sendKeys({"Escape"});
}

// What stands in for espeak-ng: it keeps the words it was given and goes
// on "speaking" until it is ended.
struct VoiceStandIn {
  explicit VoiceStandIn(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir);
    writeFile(dir / "espeak-ng",
              "#!/bin/sh\n"
              "[ \"$1\" = -- ] && shift\n"
              "printf '%s' \"$1\" > " +
                  quoted(dir / "words.part") + "\nmv " +
                  quoted(dir / "words.part") + " " + quoted(dir / "words") +
                  "\necho $$ > " + quoted(dir / "pid") + "\nexec sleep 60\n");
    fs::permissions(dir / "espeak-ng", fs::perms::owner_all);
  }
  std::string words() const { return readFile(dir_ / "words"); }
  pid_t pid() const { return std::stoi("0" + readFile(dir_ / "pid")); }
  fs::path dir_;
};

// A directory of links to every program on the system's PATH but those
// named: a system without them.
fs::path systemWithout(const fs::path& dir, const std::set<std::string>& left) {
  fs::create_directories(dir);
  for (const char* bin : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(bin, error)) {
      const std::string name = entry.path().filename().string();
      if (left.count(name) != 0 || fs::exists(fs::symlink_status(dir / name))) {
        continue;
      }
      fs::create_symlink(entry.path(), dir / name);
    }
  }
  return dir;
}

struct NoServer {
  const char* name;
  bool spdSayInstalled;  // else none on the PATH
  bool espeakInstalled;
  const char* why;  // the notice's first indented line
};
void PrintTo(const NoServer& row, std::ostream* out) { *out << row.name; }

class WithoutASpeechServer : public SpokenLauncher,
                             public ::testing::WithParamInterface<NoServer> {};

// The player hears (where espeak-ng can say it) and sees that the words
// will not be said, and why; a key starts the program, still asked to
// speak, and cuts the voice short.
TEST_P(WithoutASpeechServer, TheLauncherSaysSoAndTheProgramPlaysOn) {
  const NoServer& setUp = GetParam();
  standIn("kavrin");
  const fs::path tools = home_.path() / "tools";
  VoiceStandIn voice(tools / "voice");
  std::set<std::string> missing = {"espeak-ng"};
  if (!setUp.spdSayInstalled) missing.insert("spd-say");
  std::string path = systemWithout(tools / "system", missing).string();
  if (setUp.espeakInstalled) path = voice.dir_.string() + ":" + path;
  // A server that does not answer: nobody listens on its socket, and
  // nothing is started in its place.
  auto& pane = run(
      wide, 40,
      "PATH=" + testing::quoted(path) + " SPEECHD_ADDRESS=" +
          quoted("unix_socket:" + (sockets_->path() / "nobody.sock").string()) +
          " " + quoted(bin() / "kavrin") + " --speak");
  ASSERT_TRUE(pane.waitForText("\n" + startPrompt + "kavrin.\n"))
      << pane.screen();
  const std::string screen = pane.screen();
  const std::string head = "The screen's words cannot be said (--speak):\n  " +
                           std::string(setUp.why) + "\n";
  const std::size_t from = screen.find(head);
  ASSERT_NE(from, std::string::npos) << screen;
  for (const std::string& text :
       {std::string("\nkavrin plays on without its words, its notes and "
                    "samples heard as ever.\n"),
        std::string("\"Hearing the screen's words\" in the README:\n"),
        std::string("or the manual page (man -l "),
        std::string("), under SPEECH.\n")}) {
    EXPECT_NE(screen.find(text, from), std::string::npos) << text << screen;
  }
  EXPECT_EQ(screen.find("install speech-dispatcher") != std::string::npos,
            !setUp.spdSayInstalled)
      << screen;
  if (setUp.spdSayInstalled) {
    // spd-say's own words for what went wrong, indented below.
    const std::size_t reason = from + head.size();
    EXPECT_EQ(screen.substr(reason, 2), "  ") << screen;
  }
  if (setUp.espeakInstalled) {
    ASSERT_TRUE(pane.waitFor([&] { return !voice.words().empty(); }));
    const std::string words = voice.words();
    EXPECT_TRUE(words.starts_with(head)) << words;
    EXPECT_TRUE(words.ends_with("\n\n" + startPrompt + "kavrin.")) << words;
    EXPECT_NE(screen.find(words), std::string::npos) << words << "\n--\n"
                                                     << screen;
  }
  pane.sendKeys({"x"});
  ASSERT_TRUE(pane.waitForText("\nexit-status=0\n")) << pane.screen();
  EXPECT_NE(pane.screen().find(startPrompt + "kavrin.\n" +
                               started("kavrin", "off", "1")),
            std::string::npos)
      << pane.screen();
  if (setUp.espeakInstalled) {
    // The voice was cut short by the key, and is not left speaking.
    const pid_t pid = voice.pid();
    ASSERT_GT(pid, 0);
    const bool ended = pane.waitFor(
        [&] { return !fs::exists("/proc/" + std::to_string(pid)); });
    EXPECT_TRUE(ended) << "espeak-ng is still speaking";
    if (!ended) kill(pid, SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SpokenLauncher, WithoutASpeechServer,
    ::testing::Values(
        NoServer{"NotInstalled", false, true,
                 "speech-dispatcher is not installed (there is no spd-say)"},
        NoServer{"NotStarting", true, true,
                 "the speech server (speech-dispatcher) did not start:"},
        NoServer{"NeitherItNorEspeak", false, false,
                 "speech-dispatcher is not installed (there is no spd-say)"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace golf
