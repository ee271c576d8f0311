// The real terminal, driven in tmux: what the probe program draws, the keys
// it receives, the terminal given back on every way out, and the request
// to enlarge a small terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/NamedRows.h"
#include "support/Tmux.h"

namespace golf::testing {
namespace {

#define SKIP_WITHOUT_TMUX() \
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed"

const std::string glyphRow = "GLYPHS: ╔═╗║╚╝☻♣°»░▒▓█";

std::string probe(const std::string& arguments = "",
                  const std::string& term = "tmux-256color") {
  return "env TERM=" + term + " " + typedProbePath() +
         (arguments.empty() ? "" : " " + arguments);
}

// One pane cell as tmux reports it with -e.
struct Shown {
  std::string text;  // the UTF-8 character
  std::string fg;    // "default", "31", "93", "38;5;11", ...
  std::string bg;
  bool bold = false;
};

// Reads the SGR sequences of one captured row into cells.
std::vector<Shown> parseRow(const std::string& line) {
  std::vector<Shown> cells;
  Shown state{"", "default", "default", false};
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = line.find('m', i);
      std::string params = line.substr(i + 2, end - i - 2);
      std::vector<std::string> codes;
      std::size_t at = 0;
      while (at <= params.size()) {
        std::size_t semi = params.find(';', at);
        if (semi == std::string::npos) semi = params.size();
        codes.push_back(params.substr(at, semi - at));
        at = semi + 1;
      }
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::string& c = codes[k];
        int n = c.empty() ? 0 : std::stoi(c);
        if ((n == 38 || n == 48) && k + 2 < codes.size() &&
            codes[k + 1] == "5") {
          (n == 38 ? state.fg : state.bg) =
              std::to_string(n) + ";5;" + codes[k + 2];
          k += 2;
        } else if (n == 0) {
          state = Shown{"", "default", "default", false};
        } else if (n == 1) {
          state.bold = true;
        } else if (n == 22) {
          state.bold = false;
        } else if (n == 39) {
          state.fg = "default";
        } else if (n == 49) {
          state.bg = "default";
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
          state.fg = c;
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
          state.bg = c;
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    Shown cell = state;
    cell.text = line.substr(i, length);
    cells.push_back(cell);
    i += length;
  }
  return cells;
}

// The probe's key echo, rows 10 and 11.
std::string echoedKeys(Tmux& tmux) {
  std::vector<std::string> rows = tmux.rows();
  if (rows.size() < 11) return {};
  std::string text = rows[9];
  text.resize(80, ' ');
  text += rows[10];
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string waitForProbe(Tmux& tmux) {
  EXPECT_TRUE(tmux.waitForRow(1, glyphRow)) << tmux.screen();
  return tmux.row(24).substr(4);  // "pid N"
}

// The shell in the pane is usable again: canonical input with echo, the
// normal screen, the cursor visible.
void expectTerminalRestored(Tmux& tmux) {
  tmux.sendText(
      "echo modes: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo "
      "-e -icanon -e -echo)");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitForText("\nmodes: icanon echo\n")) << tmux.screen();
  EXPECT_EQ(tmux.display("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.display("#{cursor_flag}"), "1");
}

class TerminalColours : public ::testing::TestWithParam<std::string> {};

TEST_P(TerminalColours, GlyphsAndColoursAreDrawnAtTheirCells) {
  SKIP_WITHOUT_TMUX();
  const std::string term = GetParam();
  Tmux tmux(80, 25, probe("", term));
  waitForProbe(tmux);
  EXPECT_EQ(tmux.row(25), std::string(79, ' ') + "#");  // the last cell too

  std::vector<std::string> rows = tmux.rows(true);
  ASSERT_GE(rows.size(), 4u);
  std::vector<Shown> bright = parseRow(rows[1]);
  ASSERT_GE(bright.size(), 6u);
  EXPECT_EQ(bright[0].text, "B");
  // Yellow (14) is bright: its own colour on a 16-colour terminal, bold
  // yellow on an 8-colour one.
  bool brightYellow = bright[0].fg == "93" || bright[0].fg == "38;5;11" ||
                      (bright[0].fg == "33" && bright[0].bold);
  EXPECT_TRUE(brightYellow)
      << "fg " << bright[0].fg << " bold " << bright[0].bold;
  EXPECT_EQ(bright[0].bg, "44");  // blue

  // 7 on 0 is the terminal's own colours.
  std::vector<Shown> plain = parseRow(rows[2]);
  ASSERT_GE(plain.size(), 5u);
  EXPECT_EQ(plain[0].text, "P");
  EXPECT_EQ(plain[0].fg, "default");
  EXPECT_EQ(plain[0].bg, "default");
  EXPECT_FALSE(plain[0].bold);

  std::vector<Shown> red = parseRow(rows[3]);
  ASSERT_GE(red.size(), 3u);
  EXPECT_EQ(red[0].fg, "31");
  EXPECT_EQ(red[0].bg, "40");  // a real black, not the default
  // The cursor stands where the probe placed it (row 20, column 5).
  EXPECT_EQ(tmux.display("#{cursor_y},#{cursor_x},#{cursor_flag}"), "19,4,1");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalColours,
                         ::testing::Values("tmux-256color", "screen"),
                         [](const auto& row) {
                           return ::golf::testing::rowName(row.param);
                         });

TEST(TerminalKeys, ArriveAsThePcKeyboardSendsThem) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    std::vector<std::string> send;  // tmux key names, or literal text
    bool literal;
    std::string codes;
  };
  const Case cases[] = {
      {{"F1"}, false, "0 59"},    {{"F2"}, false, "0 60"},
      {{"F10"}, false, "0 68"},   {{"Up"}, false, "0 72"},
      {{"Down"}, false, "0 80"},  {{"Left"}, false, "0 75"},
      {{"Right"}, false, "0 77"}, {{"Home"}, false, "0 71"},
      {{"End"}, false, "0 79"},   {{"DC"}, false, "0 83"},
      {{"PPage"}, false, "0 73"}, {{"NPage"}, false, "0 81"},
      {{"IC"}, false, "0 82"},    {{"BTab"}, false, "0 15"},
      {{"F11"}, false, "0 133"},  {{"F12"}, false, "0 134"},
      {{"Enter"}, false, "13"},   {{"C-j"}, false, "13"},
      {{"BSpace"}, false, "8"},   {{"C-h"}, false, "8"},
      {{"Escape"}, false, "27"},  {{"é"}, true, "130"},
      {{"°"}, true, "248"},       {{"€a"}, true, "97"},  // no PC glyph: dropped
      {{"A"}, true, "65"},
  };
  Tmux tmux(80, 25, probe());
  waitForProbe(tmux);
  std::string expected = "keys:";
  for (const Case& c : cases) {
    if (c.literal) {
      tmux.sendText(c.send[0]);
    } else {
      tmux.sendKeys(c.send);
    }
    expected += " " + c.codes;
    // Each key is seen before the next is sent, so a lone Esc is not taken
    // as the start of the next key's sequence.
    ASSERT_TRUE(tmux.waitFor([&] { return echoedKeys(tmux) == expected; }))
        << "after " << c.send[0] << ": " << echoedKeys(tmux);
  }
}

// The keypad in the application mode the game's terminal is in: each
// sequence it sends, as bytes, types what is printed on its key; with
// NumLock off the keypad's cursor keys send what the cursor keys do.
TEST(TerminalKeys, TheKeypadTypesWhatIsPrintedOnItsKeys) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* bytes;  // after Esc
    const char* codes;
  };
  const Case cases[] = {
      {"Op", "48"},   {"Oq", "49"},   {"Or", "50"},    {"Os", "51"},
      {"Ot", "52"},   {"Ou", "53"},   {"Ov", "54"},    {"Ow", "55"},
      {"Ox", "56"},   {"Oy", "57"},   {"OM", "13"},    {"Oj", "42"},
      {"Ok", "43"},   {"Ol", "44"},   {"Om", "45"},    {"On", "46"},
      {"Oo", "47"},   {"OX", "61"},   {"OA", "0 72"},  {"OB", "0 80"},
      {"OD", "0 75"}, {"OC", "0 77"}, {"OH", "0 71"},  {"OF", "0 79"},
      {"[H", "0 71"}, {"[F", "0 79"}, {"[1~", "0 71"}, {"[4~", "0 79"},
  };
  for (const char* term : {"tmux-256color", "xterm-256color"}) {
    Tmux tmux(80, 25, probe("", term));
    waitForProbe(tmux);
    // The mode the sequences belong to is on.
    ASSERT_EQ(tmux.display("#{keypad_flag}"), "1") << term;
    std::string expected = "keys:";
    for (const Case& c : cases) {
      std::vector<std::string> hex = {"-H", "1b"};
      for (const char* at = c.bytes; *at != '\0'; ++at) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x",
                      static_cast<unsigned char>(*at));
        hex.push_back(byte);
      }
      tmux.sendKeys(hex);
      expected += std::string(" ") + c.codes;
      ASSERT_TRUE(tmux.waitFor([&] { return echoedKeys(tmux) == expected; }))
          << term << ", after Esc " << c.bytes << ": " << echoedKeys(tmux);
    }
  }
}

// The probe's "late:" row: for each key, how many milliseconds before it
// was read it arrived.
std::vector<long> lateShown(Tmux& tmux) {
  std::vector<long> late;
  const std::string row = tmux.row(14);
  if (row.rfind("late:", 0) != 0) return late;
  std::istringstream words(row.substr(5));
  for (long value = 0; words >> value;) late.push_back(value);
  return late;
}

TEST(TerminalKeys, CarryTheInstantTheyArrivedNotWhenTheyWereRead) {
  SKIP_WITHOUT_TMUX();
  // The probe reads each key 300 ms after its wait saw it come.
  Tmux tmux(80, 25, probe("stamps"));
  waitForProbe(tmux);
  const std::vector<std::string> sends = {"a", "F10", "Escape"};
  for (std::size_t i = 0; i < sends.size(); ++i) {
    tmux.sendKeys({sends[i]});
    ASSERT_TRUE(tmux.waitFor([&] { return lateShown(tmux).size() == i + 1; }))
        << tmux.row(14);
  }
  const std::vector<long> late = lateShown(tmux);
  for (std::size_t i = 0; i < late.size(); ++i) {
    // An escape sequence, and a lone Esc that waits for more, are stamped
    // at their first byte too.
    EXPECT_GE(late[i], 280) << sends[i];
    EXPECT_LT(late[i], 2000) << sends[i];
  }
}

struct EndCase {
  const char* name;
  std::string how;  // a kill signal name, or "C-c" typed
  int status;
};
// Test names and failure messages show the case's name.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class TerminalRestore : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalRestore, TheShellIsSaneAfterTheProgramIsEnded) {
  SKIP_WITHOUT_TMUX();
  const EndCase& c = GetParam();
  // dash gives the terminal back as it finds it, so only the program can
  // have restored it.
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash");
  tmux.typeLine(probe());
  std::string pid = waitForProbe(tmux);
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ(tmux.display("#{alternate_on}"), "1");
  if (c.how == "C-c") {
    tmux.sendKeys({"C-c"});
  } else {
    ASSERT_EQ(runProgram({"kill", "-" + c.how, pid}).status, 0);
  }
  // The program has left the game's screen before it died.
  ASSERT_TRUE(
      tmux.waitFor([&] { return tmux.display("#{alternate_on}") == "0"; }));
  tmux.typeLine("echo status=$?");
  EXPECT_TRUE(tmux.waitForText("status=" + std::to_string(c.status)))
      << tmux.screen();
  expectTerminalRestored(tmux);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalRestore,
    ::testing::Values(EndCase{"Term", "TERM", 128 + SIGTERM},
                      EndCase{"Int", "INT", 128 + SIGINT},
                      EndCase{"CtrlC", "C-c", 128 + SIGINT},
                      EndCase{"Hup", "HUP", 128 + SIGHUP},
                      EndCase{"Segv", "SEGV", 128 + SIGSEGV},
                      EndCase{"Abrt", "ABRT", 128 + SIGABRT},
                      EndCase{"Bus", "BUS", 128 + SIGBUS},
                      EndCase{"Fpe", "FPE", 128 + SIGFPE},
                      EndCase{"Quit", "QUIT", 128 + SIGQUIT},
                      EndCase{"Ill", "ILL", 128 + SIGILL},
                      EndCase{"Trap", "TRAP", 128 + SIGTRAP},
                      EndCase{"Usr1", "USR1", 128 + SIGUSR1},
                      EndCase{"Usr2", "USR2", 128 + SIGUSR2},
                      EndCase{"Pipe", "PIPE", 128 + SIGPIPE},
                      EndCase{"Alrm", "ALRM", 128 + SIGALRM},
                      EndCase{"Stkflt", "STKFLT", 128 + SIGSTKFLT},
                      EndCase{"Xcpu", "XCPU", 128 + SIGXCPU},
                      EndCase{"Vtalrm", "VTALRM", 128 + SIGVTALRM},
                      EndCase{"Prof", "PROF", 128 + SIGPROF},
                      EndCase{"Io", "IO", 128 + SIGIO},
                      EndCase{"Pwr", "PWR", 128 + SIGPWR},
                      EndCase{"Sys", "SYS", 128 + SIGSYS},
                      EndCase{"RealTimeFirst", "RTMIN", 128 + SIGRTMIN},
                      EndCase{"RealTimeLast", std::to_string(SIGRTMAX),
                              128 + SIGRTMAX}),
    [](const auto& endCase) { return std::string(endCase.param.name); });

TEST(TerminalRestore, AFatalErrorIsReportedAfterTheTerminalIsRestored) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash");
  tmux.sendText(probe("fatal") + "; echo status=$?");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitForText("status=1")) << tmux.screen();
  // Written on the user's screen after leaving the game's, so it stays.
  EXPECT_NE(
      tmux.screen().find(
          "platform-probe: cannot write kavrin.cfg: No space left on device\n"
          "status=1"),
      std::string::npos)
      << tmux.screen();
  expectTerminalRestored(tmux);
}

TEST(TerminalRestore, AnExitFromWithinTheGameGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash");
  tmux.sendText(probe("exit") + "; echo status=$?");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitForText("status=4")) << tmux.screen();
  EXPECT_EQ(tmux.display("#{alternate_on}"), "0");
  expectTerminalRestored(tmux);
}

TEST(TerminalRestore, NormalEndGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash");
  tmux.sendText(probe() + "; echo status=$?");
  tmux.sendKeys({"Enter"});
  waitForProbe(tmux);
  tmux.sendText("q");
  EXPECT_TRUE(tmux.waitForText("status=0")) << tmux.screen();
  expectTerminalRestored(tmux);
}

TEST(TerminalSize, ASmallTerminalAsksToBeEnlargedAndTheGameGoesOnAfter) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(60, 20, probe());
  const std::string request =
      "Please make the terminal at least 80 columns by 25 rows.";
  ASSERT_TRUE(tmux.waitForText(request)) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("GLYPHS"), std::string::npos);
  // A key typed meanwhile waits for the game.
  tmux.sendText("a");

  tmux.resize(80, 25);
  EXPECT_TRUE(tmux.waitForRow(1, glyphRow)) << tmux.screen();
  EXPECT_EQ(tmux.row(2), "BRIGHT");
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 97")) << tmux.screen();

  // Too narrow by one column, then larger than needed: the whole screen is
  // drawn again at the top-left.
  tmux.resize(79, 25);
  EXPECT_TRUE(tmux.waitForText(request)) << tmux.screen();
  tmux.resize(100, 30);
  EXPECT_TRUE(tmux.waitForRow(1, glyphRow)) << tmux.screen();
  EXPECT_EQ(tmux.row(10), "keys: 97");
  EXPECT_EQ(tmux.screen().find("Please make"), std::string::npos);
}

// The request to enlarge the terminal is no trap: it says how to leave,
// and each of those keys ends the program with status 1 and the terminal
// as it was.
TEST(TerminalSize, TheNoticesKeysLeaveWithStatusOne) {
  SKIP_WITHOUT_TMUX();
  for (const char* key : {"q", "Escape", "F10", "C-c"}) {
    // One column short, wide enough for the message on one line.
    Tmux tmux(79, 20, "env PS1='$ ' /bin/dash");
    tmux.sendText(probe() + "; echo status=$?");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("Press q, Esc, F10 or Ctrl-C to leave."))
        << key << "\n"
        << tmux.screen();
    tmux.sendKeys({key});
    EXPECT_TRUE(tmux.waitForText(
        "platform-probe: the terminal is smaller than 80 columns by 25 rows\n"
        "status=1"))
        << key << "\n"
        << tmux.screen();
    expectTerminalRestored(tmux);
  }
}

// A file-size limit is a write error the game reports, not an end.
TEST(TerminalRestore, AFileSizeSignalDoesNotEndTheProgram) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(80, 25, probe());
  std::string pid = waitForProbe(tmux);
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(runProgram({"kill", "-XFSZ", pid}).status, 0);
  tmux.sendText("x");
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 120")) << tmux.screen();
}

// Ctrl-S and Ctrl-Q are keys while the game runs, not the terminal's flow
// control (which would freeze the game, meter and all); the user's flow
// control is back afterwards.
TEST(TerminalKeys, CtrlSAndCtrlQAreKeysAndFlowControlComesBack) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash");
  tmux.sendText("stty ixon; " + probe());
  tmux.sendKeys({"Enter"});
  waitForProbe(tmux);
  tmux.sendKeys({"C-s"});
  tmux.sendText("a");
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 19 97")) << tmux.screen();
  tmux.sendKeys({"C-q"});
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 19 97 17")) << tmux.screen();
  tmux.sendText("q");
  // The shell's prompt back (below the line that started the probe, on
  // whichever row that ended) before the next line is typed at it.
  ASSERT_TRUE(tmux.waitFor([&] {
    std::string screen = tmux.screen();
    screen.erase(screen.find_last_not_of(" \n") + 1);
    return screen.size() > 2 &&
           screen.compare(screen.size() - 2, 2, "\n$") == 0;
  })) << tmux.screen();
  tmux.typeLine("stty -a | grep -o -e -ixon -e ixon");
  EXPECT_TRUE(tmux.waitForText("\nixon\n")) << tmux.screen();
}

struct RefusedTerm {
  const char* name;
  const char* term;
  const char* message;
};
void PrintTo(const RefusedTerm& c, std::ostream* out) { *out << c.name; }

class TerminalRefused : public ::testing::TestWithParam<RefusedTerm> {};

TEST_P(TerminalRefused, AtStartWithAClearMessageAndTheTerminalUntouched) {
  SKIP_WITHOUT_TMUX();
  const RefusedTerm& c = GetParam();
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash");
  tmux.sendText(probe("", c.term) + "; echo status=$?");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitForText(std::string("platform-probe: ") + c.message +
                               "\nstatus=1\n"))
      << tmux.screen();
  EXPECT_EQ(tmux.screen().find("GLYPHS"), std::string::npos);
  expectTerminalRestored(tmux);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalRefused,
    ::testing::Values(
        RefusedTerm{"Dumb", "dumb",
                    "cannot use the terminal type \"dumb\": it cannot "
                    "place the cursor"},
        RefusedTerm{"Unknown", "no-such-terminal",
                    "cannot use the terminal type \"no-such-terminal\""}),
    [](const auto& refused) { return std::string(refused.param.name); });

TEST(TerminalInput, StandardInputThatIsNotATerminalIsAClearError) {
  CommandResult result =
      runProgram({"sh", "-c", shellQuoted(probePath()) + " </dev/null 2>&1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "platform-probe: standard input and output must be a terminal\n");
}

}  // namespace
}  // namespace golf::testing
