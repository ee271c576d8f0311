// kavrin in a real terminal: the built program started in an empty
// directory inside a detached tmux pane of 80 x 25, driven with send-keys
// and read back with capture-pane, from the sound-player choice to the
// first tee. Every wait polls the pane with a generous timeout, so a slow
// machine only makes the test slower.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace golf::kavrin {
namespace {

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string outputOf(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
      out.append(buffer.data(), n);
    }
    pclose(pipe);
  }
  return out;
}

// A line of the pane as code points, so that columns can be counted.
std::u32string decoded(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t point = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += point;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

class Pane {
 public:
  Pane(const std::string& directory, const std::string& program)
      : socket_("kavrin-shots-" + std::to_string(getpid())) {
    tmux("new-session -d -x 80 -y 25 -s t -c " + quoted(directory) + " " +
         quoted("env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + program));
    tmux("set-option -t t remain-on-exit on");
  }
  ~Pane() { tmux("kill-server"); }

  // Row 1..25 from column 1..80, as many cells as `expected` has.
  std::u32string text(int row, int column, std::size_t length) {
    const std::vector<std::u32string> all = rows();
    if (row < 1 || row > static_cast<int>(all.size())) return {};
    std::u32string line = all[static_cast<std::size_t>(row - 1)];
    line.resize(80, U' ');
    return line.substr(static_cast<std::size_t>(column - 1), length);
  }
  bool waitForText(int row, int column, const std::u32string& expected,
                   std::chrono::seconds timeout = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (text(row, column, expected.size()) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void send(const std::string& keys) { tmux("send-keys -t t " + keys); }
  // A key typed in the instant between a prompt's text and its wait is
  // dropped by the wait's type-ahead flush, as on the original: type it
  // again while the screen it leads to has not come.
  void answer(const std::string& key, int row, int column,
              const std::u32string& next) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      send(key);
      if (waitForText(row, column, next, std::chrono::seconds(5))) return;
    }
  }
  std::string screen() { return tmux("capture-pane -p -t t"); }

 private:
  std::vector<std::u32string> rows() {
    std::vector<std::u32string> out;
    std::istringstream lines(screen());
    for (std::string line; std::getline(lines, line);)
      out.push_back(decoded(line));
    return out;
  }
  std::string tmux(const std::string& arguments) {
    return outputOf("tmux -u -L " + socket_ + " -f /dev/null " + arguments +
                    " 2>/dev/null");
  }
  std::string socket_;
};

#define EXPECT_SHOWN(pane, row, column, text)               \
  EXPECT_TRUE((pane).waitForText(row, column, text))        \
      << "row " << (row) << ", column " << (column) << "\n" \
      << (pane).screen()

TEST(KavrinInATerminal, FromAnEmptyDirectoryToTheFirstTee) {
  const char* binDir = std::getenv("GOLF_BIN_DIR");
  if (binDir == nullptr ||
      std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs tmux and GOLF_BIN_DIR";
  }
  const std::string program = std::string(binDir) + "/kavrin";
  if (!std::filesystem::exists(program))
    GTEST_SKIP() << program << " not built";

  char pattern[] = "/tmp/kavrin-empty-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory = pattern;
  {
    Pane pane(directory, program);
    EXPECT_SHOWN(
        pane, 8, 1,
        U" Please press the number of the sound player program to try");
    EXPECT_SHOWN(pane, 10, 1, U" 1 = wplay");
    EXPECT_SHOWN(pane, 11, 1, U" 2 = plany");
    EXPECT_SHOWN(pane, 12, 1, U" 3 = nusound");

    pane.answer("2", 15, 1, U" Press y to use this sound player");
    EXPECT_SHOWN(pane, 15, 1, U" Press y to use this sound player");
    pane.answer("y", 10, 22, U" Would You Like Instructions? <Y/N>");
    EXPECT_SHOWN(pane, 10, 22, U" Would You Like Instructions? <Y/N>");
    EXPECT_SHOWN(pane, 1, 1, U"┌──");
    EXPECT_SHOWN(pane, 1, 79, U"─┐");
    EXPECT_SHOWN(pane, 2, 1, U"│                     kavrin");
    EXPECT_SHOWN(pane, 23, 1, U"└──");
    EXPECT_SHOWN(pane, 22, 80, U"│");

    pane.answer("n", 5, 20, U" What Is Your Name  ");
    EXPECT_SHOWN(pane, 5, 20, U" What Is Your Name  ");
    EXPECT_SHOWN(pane, 23, 18, U"***** Enter Your Name And Strike Enter *****");
    pane.send("B o b Enter");
    EXPECT_SHOWN(pane, 7, 19, U" What Is Your Handicap  Bob    ? ");
    pane.send("1 2 Enter");
    EXPECT_SHOWN(pane, 6, 19, U" Difficulties At Golf Include The Following:");
    EXPECT_SHOWN(pane, 7, 29, U"0 = HOOK");
    EXPECT_SHOWN(pane, 8, 30, U"1 = SLICE");
    EXPECT_SHOWN(pane, 14, 29, U" Pick One of the above:");
    pane.answer("3", 10, 25, U" Please Pick A Course To Play ");
    EXPECT_SHOWN(pane, 10, 25, U" Please Pick A Course To Play ");
    EXPECT_SHOWN(pane, 12, 15,
                 U" 1 Amateur Green Grass Country Club     <Rating 65> ");
    pane.answer("1", 2, 1, U"║    You Are At No. 1 Tee  ║");
    EXPECT_SHOWN(pane, 1, 1, U"╔══════════════════════════╗");
    EXPECT_SHOWN(pane, 2, 1, U"║    You Are At No. 1 Tee  ║");
    EXPECT_SHOWN(pane, 3, 1, U"║     Distance 501 Yards   ║");
    EXPECT_SHOWN(pane, 4, 1, U"║         Par 5            ║");
    EXPECT_SHOWN(pane, 5, 1, U"╚══════════════════════════╝");
    EXPECT_SHOWN(pane, 7, 1, U"On Your Left Is Deep Rough");
    EXPECT_SHOWN(pane, 8, 1, U"On Your Right Is Trees");
    EXPECT_SHOWN(pane, 1, 41, U"┌─────");
    EXPECT_SHOWN(pane, 23, 41, U"└─────────────────┘°└─────────────────┘");
    EXPECT_SHOWN(pane, 22, 59, U"├─┤");
    EXPECT_SHOWN(pane, 8, 58, U"▓▓▓▓▓");
    EXPECT_SHOWN(pane, 14, 4, U" Choose Your Club.");
    EXPECT_SHOWN(pane, 15, 5, U"1-9 For Irons, 1-4 For Woods,");
    EXPECT_SHOWN(pane, 16, 5, U"Or PW For Pitching Wedge.");
    EXPECT_SHOWN(pane, 20, 1, U" Bob     This Is Your Bag Of Clubs: ");
    EXPECT_SHOWN(pane, 21, 5, U"Woods 1 thru 4 300 to 250 Yards ");
    EXPECT_SHOWN(pane, 22, 5, U"Irons 1 thru 9 250 to   0 Yards ");
    EXPECT_SHOWN(pane, 23, 5, U"Pitching Wedge 100 to   0 Yards ");
    EXPECT_SHOWN(pane, 25, 25, U" Strike <F10> To Leave This Game ");
  }
  std::ifstream config(directory / "kavrin.cfg", std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(config), {}};
  EXPECT_EQ(content, "plany\r\n");
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace golf::kavrin
