// A terminal too small for the game, on a pseudo-terminal of the test's
// own whose every output byte it sees: the program asks the terminal to
// grow (the xterm window-size request) only when it is too small, waits a
// moment for the new size, and only then shows the request to enlarge it;
// a large enough terminal is never asked. With the screen's words said
// (KAVRIN_SPEAK=1), each notice is said as it is shown.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "support/SsipListener.h"
#include "support/Tmux.h"

namespace golf::testing {
namespace {

const std::string notice = "Press q, Esc, F10 or Ctrl-C to leave.";

const char* orEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The probe on a pseudo-terminal of `columns` x `rows`; given a speech
// server's address, it says the screen's words there.
class ProbeOnPty {
 public:
  ProbeOnPty(int columns, int rows, bool showMeter,
             const std::string& speechAddress = "") {
    const std::string address = "SPEECHD_ADDRESS=" + speechAddress;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      const std::string probe = probePath();
      const char* meter =
          showMeter ? "KAVRIN_SHOW_METER=1" : "KAVRIN_SHOW_METER=";
      const char* speak =
          speechAddress.empty() ? "KAVRIN_SPEAK=" : "KAVRIN_SPEAK=1";
      // The test's marks go along, so that the probe is ended with the
      // test (support/Reaper.cpp). Nothing is started in the test server's
      // place.
      const std::string program =
          std::string("GOLF_TEST_PROGRAM=") + orEmpty("GOLF_TEST_PROGRAM");
      const std::string run =
          std::string("GOLF_TEST_RUN=") + orEmpty("GOLF_TEST_RUN");
      const char* environment[] = {"TERM=xterm-256color",
                                   "LANG=C.UTF-8",
                                   meter,
                                   speak,
                                   address.c_str(),
                                   "SPEECHD_CMD=/bin/false",
                                   program.c_str(),
                                   run.c_str(),
                                   nullptr};
      execle(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr),
             environment);
      _exit(127);
    }
  }
  ~ProbeOnPty() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  ProbeOnPty(const ProbeOnPty&) = delete;
  ProbeOnPty& operator=(const ProbeOnPty&) = delete;

  bool started() const { return pid_ > 0; }
  // Everything the program has written so far.
  const std::string& output() const { return output_; }

  // Reads until `text` is in the output; false after ten seconds.
  bool readUntil(const std::string& text) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void type(const std::string& keys) {
    [[maybe_unused]] ssize_t n = write(master_, keys.data(), keys.size());
  }
  // The exit status, reading on meanwhile (-1: did not exit by itself
  // within ten seconds). Once the program has closed its terminal the
  // master reads as hung up at once, so from then on the loop sleeps
  // instead of polling: a program that takes a moment to end after
  // letting go of its terminal is still waited for.
  int exitStatus() {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool hungUp = false;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (hungUp) {
        usleep(10'000);
        continue;
      }
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 10) > 0) {
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0)
          output_.append(buffer, static_cast<std::size_t>(n));
        else
          hungUp = true;
      }
    }
    return -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
};

struct SizeCase {
  const char* name;
  int columns, rows;
  bool showMeter;
  const char* request;  // empty: none may be sent
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class SizeRequest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeRequest, IsSentOnlyToATerminalTooSmallAndBeforeTheNotice) {
  const SizeCase& c = GetParam();
  ProbeOnPty probe(c.columns, c.rows, c.showMeter);
  ASSERT_TRUE(probe.started());
  const std::string request = c.request;
  if (request.empty()) {
    ASSERT_TRUE(probe.readUntil("GLYPHS")) << probe.output();
    EXPECT_EQ(probe.output().find("\x1b[8;"), std::string::npos);
    probe.type("q");
    EXPECT_EQ(probe.exitStatus(), 0);
    EXPECT_EQ(probe.output().find("\x1b[8;"), std::string::npos);
    return;
  }
  // Not answered (as in a terminal that ignores it): the notice follows.
  ASSERT_TRUE(probe.readUntil(notice)) << probe.output();
  const std::size_t asked = probe.output().find(request);
  ASSERT_NE(asked, std::string::npos) << probe.output();
  EXPECT_LT(asked, probe.output().find("Please make the terminal"));
  EXPECT_EQ(probe.output().find("\x1b[8;"), asked) << "asked once";
  probe.type("q");
  EXPECT_EQ(probe.exitStatus(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeRequest,
    ::testing::Values(
        SizeCase{"SmallerBothWays", 60, 20, false, "\x1b[8;25;80t"},
        SizeCase{"TooNarrowButTall", 79, 30, false, "\x1b[8;30;80t"},
        SizeCase{"WideButTooShort", 100, 24, false, "\x1b[8;25;100t"},
        SizeCase{"WithTheMeterARowMore", 100, 24, true, "\x1b[8;26;100t"},
        SizeCase{"WithTheMeterSmallerBothWays", 60, 20, true, "\x1b[8;26;80t"},
        SizeCase{"LargeEnough", 80, 25, false, ""},
        SizeCase{"RoomBesideForTheMeter", 90, 25, true, ""},
        SizeCase{"RoomBelowForTheMeter", 80, 26, true, ""},
        SizeCase{"Larger", 120, 40, false, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// A terminal that grows when asked starts the game without the notice.
TEST(SizeRequest, ATerminalThatGrowsWhenAskedNeverShowsTheNotice) {
  ProbeOnPty probe(60, 20, false);
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.readUntil("\x1b[8;25;80t")) << probe.output();
  probe.resize(80, 25);
  ASSERT_TRUE(probe.readUntil("GLYPHS")) << probe.output();
  EXPECT_EQ(probe.output().find("Please make"), std::string::npos);
  probe.type("q");
  EXPECT_EQ(probe.exitStatus(), 0);
}

const std::string meterNotice = "so the meter will not be drawn";

struct MeterRoomCase {
  const char* name;
  int columns, rows;
  // How the terminal answers the request for a row more: nothing (0x0),
  // or the size it takes then.
  int grownColumns, grownRows;
  bool notice;
};
void PrintTo(const MeterRoomCase& c, std::ostream* out) { *out << c.name; }

class MeterRoom : public ::testing::TestWithParam<MeterRoomCase> {};

// With the visible meter wanted and no room for it, the program asks for
// a row more; only when the terminal has not made room after the request
// does it say, before the game, that the meter will not be drawn, and a
// key (not given to the game) plays on without it.
TEST_P(MeterRoom, IsAskedForAndTheNoticeFollowsOnlyWhenNoneWasMade) {
  const MeterRoomCase& c = GetParam();
  ProbeOnPty probe(c.columns, c.rows, true);
  ASSERT_TRUE(probe.started());
  const std::string request =
      "\x1b[8;26;" + std::to_string(std::max(c.columns, 80)) + "t";
  ASSERT_TRUE(probe.readUntil(request)) << probe.output();
  if (c.grownRows > 0) probe.resize(c.grownColumns, c.grownRows);
  if (!c.notice) {
    ASSERT_TRUE(probe.readUntil("GLYPHS")) << probe.output();
    EXPECT_EQ(probe.output().find(meterNotice), std::string::npos);
    probe.type("q");
    EXPECT_EQ(probe.exitStatus(), 0);
    return;
  }
  ASSERT_TRUE(probe.readUntil(meterNotice)) << probe.output();
  const std::size_t noticeAt = probe.output().find(meterNotice);
  EXPECT_GT(noticeAt, probe.output().find(request));
  EXPECT_EQ(probe.output().find("GLYPHS"), std::string::npos);
  EXPECT_NE(probe.output().find("This terminal is 80 columns by 25 rows"),
            std::string::npos)
      << probe.output();
  probe.type("x");
  ASSERT_TRUE(probe.readUntil("GLYPHS")) << probe.output();
  EXPECT_GT(probe.output().find("GLYPHS"), noticeAt);
  // The key answered the notice: the game never saw it.
  probe.type("a");
  ASSERT_TRUE(probe.readUntil("keys: 97")) << probe.output();
  probe.type("q");
  EXPECT_EQ(probe.exitStatus(), 0);
  EXPECT_EQ(probe.output().find("keys: 120"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MeterRoom,
    ::testing::Values(
        MeterRoomCase{"TheGamesSizeNotAnswered", 80, 25, 0, 0, true},
        MeterRoomCase{"TheGamesSizeGrowingARow", 80, 25, 80, 26, false},
        MeterRoomCase{"TheGamesSizeGrowingWide", 80, 25, 90, 25, false},
        MeterRoomCase{"TooSmallGrowingToTheGamesSize", 80, 24, 80, 25, true},
        MeterRoomCase{"TooSmallGrowingForTheMeter", 80, 24, 80, 26, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A window made larger while the notice is up makes room: the game is
// shown with the meter's row and the notice goes without a key.
TEST(MeterRoom, AWindowMadeLargerAtTheNoticeStartsTheGame) {
  ProbeOnPty probe(80, 25, true);
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.readUntil(meterNotice)) << probe.output();
  probe.resize(80, 26);
  ASSERT_TRUE(probe.readUntil("GLYPHS")) << probe.output();
  probe.type("a");
  ASSERT_TRUE(probe.readUntil("keys: 97")) << probe.output();
  probe.type("q");
  EXPECT_EQ(probe.exitStatus(), 0);
}

// The notices are the player's only way on before the game: with the
// screen's words said, each is said as it is shown, the request again
// with the new size when the window changes but is still too small.
TEST(SpokenNotices, AreSaidAsTheyAreShown) {
  ScratchDir dir("ssip");
  SsipListener server(dir.path() / "speechd.sock");
  const auto heard = [&](const std::string& text) {
    return server.waitFor([&](const auto&) {
      const std::vector<std::string> said = server.said();
      return !said.empty() && said.back() == "SPEAK " + text;
    });
  };
  const std::string enlarge =
      "Please make the terminal at least 80 columns by 25 rows.\n"
      "The game goes on when it is large enough.\n"
      "Press q, Esc, F10 or Ctrl-C to leave.";
  {
    ProbeOnPty probe(60, 20, false, server.address());
    ASSERT_TRUE(probe.started());
    ASSERT_TRUE(probe.readUntil(notice)) << probe.output();
    EXPECT_TRUE(heard("The terminal is 60 columns by 20 rows.\n" + enlarge))
        << ::testing::PrintToString(server.said());
    probe.resize(70, 24);
    EXPECT_TRUE(heard("The terminal is 70 columns by 24 rows.\n" + enlarge))
        << ::testing::PrintToString(server.said());
    probe.type("q");
    EXPECT_EQ(probe.exitStatus(), 1);
  }
  ProbeOnPty probe(80, 25, true, server.address());
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.readUntil(meterNotice)) << probe.output();
  EXPECT_TRUE(heard(
      "The meter you can see (--show-meter) needs a spare row below the "
      "game\n"
      "(26 rows or more) or ten spare columns beside it (90 columns or "
      "more).\n"
      "This terminal is 80 columns by 25 rows and did not grow when asked,\n"
      "so the meter will not be drawn; make the window larger to see it.\n"
      "Press any key to play without it."))
      << ::testing::PrintToString(server.said());
  probe.type("x");
  ASSERT_TRUE(probe.readUntil("GLYPHS")) << probe.output();
  probe.type("q");
  EXPECT_EQ(probe.exitStatus(), 0);
}

}  // namespace
}  // namespace golf::testing
