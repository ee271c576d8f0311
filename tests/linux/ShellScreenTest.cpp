// The command shell on the game's own screen, in a real terminal (tmux):
// an 80x25 terminal whatever the window's size, keys encoded for the
// shell's terminal, Ctrl-C for the shell's command, and the shell's life
// bound to the game's: ended with it, stopped and continued with it, and
// the game ended when its terminal goes, wherever it waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/Tmux.h"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;

#define SKIP_WITHOUT_TMUX() \
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed"

const std::string prompt = "Type exit to return to the golf game.";

class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (fs::temp_directory_path() / "golf-shell-XXXXXX").string();
    path_ = fs::canonical(mkdtemp(pattern.data()));
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const {
    return (path_ / name).string();
  }
  std::string dir() const { return path_.string(); }

 private:
  fs::path path_;
};

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Gone, or a zombie waiting for whoever reaps it.
bool processGone(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ||
         line[close + 2] == 'Z';
}

char processState(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return '?';
  return line[close + 2];
}

bool waitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// The probe's command line, with a file that receives its process id.
std::string probeCommand(const std::string& mode, const std::string& pidFile,
                         const std::string& shell = "/bin/bash") {
  std::string exec = "echo $$ > " + shellQuoted(pidFile) +
                     "; exec env TERM=tmux-256color SHELL=" + shell + " " +
                     typedProbePath() + " " + mode;
  return "sh -c " + shellQuoted(exec);
}

// Starts the probe's shell and has the shell write its own process id.
std::string openShell(Tmux& tmux, const Scratch& scratch) {
  if (!tmux.waitForText(prompt)) return {};
  tmux.typeLine("echo $$ > " + shellQuoted(scratch.file("shell")));
  if (!waitUntil([&] { return !readText(scratch.file("shell")).empty(); }))
    return {};
  return readText(scratch.file("shell"));
}

// Exits the probe's shell and waits for the probe's word that it is back.
// The screen is cleared first: what the shell left there (prompts as long
// as the temporary directory's path) would share row 12 with the word.
bool leaveTheShell(Tmux& tmux) {
  tmux.typeLine("clear; exit");
  return tmux.waitForRow(12, "back from the shell");
}

// A bash with job control, so that a stop of the game has a shell to
// return to.
const char* const jobControlBash =
    "env PS1='$ ' /bin/bash --norc --noprofile -i";

// Starts the probe from that bash and opens its shell; gives the shell's
// process id and puts the game's in `game`.
std::string openShellFromBash(Tmux& tmux, const Scratch& scratch,
                              std::string& game) {
  if (!tmux.waitForRow(1, "$")) return {};
  tmux.typeLine(probeCommand("shell", scratch.file("game")));
  const std::string shell = openShell(tmux, scratch);
  game = readText(scratch.file("game"));
  return shell;
}

TEST(ShellScreen, IsEightyByTwentyFiveInALargerWindowAndNamesItsTerminal) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(100, 30, probeCommand("shell", scratch.file("game")),
            scratch.dir());
  ASSERT_TRUE(tmux.waitForText(prompt)) << tmux.screen();
  tmux.sendText("stty size; echo $TERM; printf '%090d\\n' 0");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("\n25 80\nxterm-256color\n" +
                               std::string(80, '0') + "\n" +
                               std::string(10, '0')))
      << tmux.screen();
  for (const std::string& row : tmux.rows()) {
    std::string trimmed = row;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    EXPECT_LE(decoded(trimmed).size(), 80u) << row;
  }
  EXPECT_EQ(tmux.rows().size(), 30u);
  // The shell's cursor is shown, after its prompt.
  EXPECT_EQ(tmux.display("#{cursor_flag}"), "1");
}

TEST(ShellScreen, AForegroundCommandLineRunsOnTheGamesScreenToo) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  // The size the user's terminal has is not the one the command is told.
  Tmux tmux(100, 30,
            "env TERM=tmux-256color COLUMNS=100 LINES=30 " +
                shellQuoted(probePath()) + " run-fg " +
                shellQuoted("echo on-the-screen; tput cols; "
                            "echo \"$TERM $COLUMNS $LINES\""),
            scratch.dir());
  ASSERT_TRUE(tmux.waitForRow(13, "ran")) << tmux.screen();
  // From the probe's cursor (row 20, column 5), in the game's cells.
  EXPECT_EQ(tmux.row(20), "    on-the-screen");
  EXPECT_EQ(tmux.row(21), "80");
  EXPECT_EQ(tmux.row(22), "xterm-256color 80 25");
  EXPECT_EQ(tmux.display("#{alternate_on}"), "1");
  tmux.sendKeys({"F1"});
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 0 59")) << tmux.screen();

  // " > nul" drops its output and errors there as well.
  Tmux quiet(80, 25,
             "env TERM=tmux-256color " + shellQuoted(probePath()) + " run-fg " +
                 shellQuoted("echo hidden; echo hidden >&2 > nul"),
             scratch.dir());
  ASSERT_TRUE(quiet.waitForRow(13, "ran")) << quiet.screen();
  EXPECT_EQ(quiet.screen().find("hidden"), std::string::npos) << quiet.screen();
}

TEST(ShellScreen, KeysAreEncodedForTheShellsTerminalModes) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, probeCommand("shell", scratch.file("game")), scratch.dir());
  ASSERT_TRUE(tmux.waitForText(prompt)) << tmux.screen();
  // The cursor keys as the shell's terminal sends them in its normal mode
  // and in its application mode (which the game's own terminal is in).
  const std::string readThree =
      "stty -icanon -echo; echo reading-$n; od -An -tx1 -N3; stty icanon echo";
  tmux.sendText("n=1; " + readThree);
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("\nreading-1")) << tmux.screen();
  tmux.sendKeys({"Up"});
  EXPECT_TRUE(tmux.waitForText("\n 1b 5b 41")) << tmux.screen();
  tmux.sendText("n=2; printf '\\033[?1h'; " + readThree);
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("\nreading-2")) << tmux.screen();
  tmux.sendKeys({"Up"});
  EXPECT_TRUE(tmux.waitForText("\n 1b 4f 41")) << tmux.screen();
}

// What the shell's programs write in blinking text blinks on the game's
// screen too (the PC attribute's blink bit, drawn as the terminal's blink),
// and nothing else does.
TEST(ShellScreen, BlinkingTextKeepsItsBlinkOnTheGamesScreen) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, probeCommand("shell", scratch.file("game")), scratch.dir());
  ASSERT_TRUE(tmux.waitForText(prompt)) << tmux.screen();
  tmux.typeLine("printf '\\033[5;31mBLINK\\033[25m-steady\\033[0m\\n'");
  ASSERT_TRUE(tmux.waitForText("\nBLINK-steady")) << tmux.screen();
  std::string line;
  for (const std::string& row : tmux.rows(true)) {
    if (row.find("-steady") != std::string::npos &&
        row.find("printf") == std::string::npos) {
      line = row;
    }
  }
  ASSERT_FALSE(line.empty()) << tmux.screen();
  // The characters of the row, each with whether it blinks.
  std::string text, blinking;
  bool blink = false;
  for (std::size_t i = 0; i < line.size();) {
    if (line.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = line.find('m', i);
      std::string params = line.substr(i + 2, end - i - 2) + ";";
      for (std::size_t at = 0; at < params.size();) {
        const std::size_t semi = params.find(';', at);
        const std::string code = params.substr(at, semi - at);
        if (code.empty() || code == "0") blink = false;
        if (code == "5") blink = true;
        if (code == "25") blink = false;
        at = semi + 1;
      }
      i = end + 1;
      continue;
    }
    text += line[i++];
    blinking += blink ? 'b' : '.';
  }
  const std::size_t word = text.find("BLINK-steady");
  ASSERT_NE(word, std::string::npos) << line;
  EXPECT_EQ(blinking.substr(word, 12), "bbbbb.......") << line;
  EXPECT_TRUE(leaveTheShell(tmux)) << tmux.screen();
}

TEST(ShellScreen, CtrlCInterruptsTheShellsCommandAndNotTheGame) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, probeCommand("shell", scratch.file("game")), scratch.dir());
  ASSERT_TRUE(tmux.waitForText(prompt)) << tmux.screen();
  tmux.sendText("echo sleep''ing; sleep 30; echo slept");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("\nsleeping")) << tmux.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tmux.sendKeys({"C-c"});
  tmux.typeLine("echo interrupted");
  EXPECT_TRUE(tmux.waitForText("\ninterrupted")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("\nslept"), std::string::npos);
  EXPECT_TRUE(leaveTheShell(tmux)) << tmux.screen();
}

// A job in the game's shell that ignores the hang-up (and SIGTERM and
// SIGINT), in the shell's foreground, writing its id to `pidFile`.
std::string deafJob(const std::string& pidFile) {
  return "sh -c 'trap \"\" HUP TERM INT; echo $$ > " + pidFile +
         "; sleep 900; echo slept'";
}

// Waits for the id a job wrote.
std::string jobPid(const std::string& pidFile) {
  if (!waitUntil([&] { return !readText(pidFile).empty(); })) return {};
  return readText(pidFile);
}

// Nothing of the session `shell` led is running (the dead wait to be
// reaped).
std::string sessionLeft(const std::string& shell) {
  return runProgram(
             {"sh", "-c",
              "ps -o stat=,args= -s " + shell + " | grep -v '^Z' || true"})
      .output;
}

struct KillCase {
  const char* name;
  const char* signal;
  int status;
};
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class ShellEndsWithTheGame : public ::testing::TestWithParam<KillCase> {};

// The game started from dash (which gives the terminal back as it finds
// it, so only the game can have restored it), its shell open with a job in
// the foreground that is deaf to the hang-up.
struct GameWithDeafJob {
  std::string game, shell, job;
};
GameWithDeafJob startWithDeafJob(Tmux& tmux, const Scratch& scratch) {
  GameWithDeafJob started;
  if (!tmux.waitForRow(1, "$")) return started;
  tmux.typeLine(probeCommand("shell", scratch.file("game")));
  started.shell = openShell(tmux, scratch);
  if (started.shell.empty()) return started;
  started.game = readText(scratch.file("game"));
  tmux.typeLine(deafJob(scratch.file("job")));
  started.job = jobPid(scratch.file("job"));
  return started;
}

// Once a signal has ended the game: its status, nothing of the shell's
// session running on (the dead wait to be reaped), and the terminal as the
// user had it.
void expectEndedAndTheTerminalSane(Tmux& tmux, const GameWithDeafJob& started,
                                   int status) {
  ASSERT_TRUE(
      tmux.waitFor([&] { return tmux.display("#{alternate_on}") == "0"; }));
  tmux.typeLine("echo status=$?");
  EXPECT_TRUE(tmux.waitForText("status=" + std::to_string(status)))
      << tmux.screen();
  EXPECT_TRUE(waitUntil([&] { return processGone(started.shell); }));
  EXPECT_TRUE(waitUntil([&] { return processGone(started.job); }))
      << "the shell's job outlived the game";
  EXPECT_EQ(sessionLeft(started.shell), "");
  if (!processGone(started.job)) kill(-std::stoi(started.job), SIGKILL);
  tmux.sendText(
      "echo modes: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo "
      "-e -icanon -e -echo -e ixon -e -ixon)");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitForText("\nmodes: ixon icanon echo\n")) << tmux.screen();
  EXPECT_EQ(tmux.display("#{cursor_flag}"), "1");
}

TEST_P(ShellEndsWithTheGame, AndTheUsersTerminalIsSane) {
  SKIP_WITHOUT_TMUX();
  const KillCase& c = GetParam();
  Scratch scratch;
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash", scratch.dir());
  const GameWithDeafJob started = startWithDeafJob(tmux, scratch);
  ASSERT_FALSE(started.job.empty()) << tmux.screen();
  ASSERT_EQ(
      runProgram({"kill", std::string("-") + c.signal, started.game}).status,
      0);
  expectEndedAndTheTerminalSane(tmux, started, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ShellEndsWithTheGame,
    ::testing::Values(KillCase{"Term", "TERM", 128 + SIGTERM},
                      KillCase{"Hup", "HUP", 128 + SIGHUP},
                      KillCase{"Int", "INT", 128 + SIGINT},
                      KillCase{"Quit", "QUIT", 128 + SIGQUIT},
                      KillCase{"Ill", "ILL", 128 + SIGILL},
                      KillCase{"Trap", "TRAP", 128 + SIGTRAP},
                      KillCase{"Abrt", "ABRT", 128 + SIGABRT},
                      KillCase{"Bus", "BUS", 128 + SIGBUS},
                      KillCase{"Fpe", "FPE", 128 + SIGFPE},
                      KillCase{"Segv", "SEGV", 128 + SIGSEGV},
                      KillCase{"Usr1", "USR1", 128 + SIGUSR1},
                      KillCase{"Usr2", "USR2", 128 + SIGUSR2},
                      KillCase{"Pipe", "PIPE", 128 + SIGPIPE},
                      KillCase{"Alrm", "ALRM", 128 + SIGALRM},
                      KillCase{"StkFlt", "STKFLT", 128 + SIGSTKFLT},
                      KillCase{"XCpu", "XCPU", 128 + SIGXCPU},
                      KillCase{"VtAlrm", "VTALRM", 128 + SIGVTALRM},
                      KillCase{"Prof", "PROF", 128 + SIGPROF},
                      KillCase{"Io", "IO", 128 + SIGIO},
                      KillCase{"Pwr", "PWR", 128 + SIGPWR},
                      KillCase{"Sys", "SYS", 128 + SIGSYS},
                      KillCase{"RealTime", "RTMIN", 128 + SIGRTMIN}),
    [](const auto& killCase) { return std::string(killCase.param.name); });

// The same signal again while the first one's ending still waits for the
// shell's deaf job (as when the terminal and the launcher both pass on a
// Ctrl-C, or pkill finds the launcher and the game by one name): the
// second waits, and the first ends everything as it would alone.
TEST(ShellScreen, ASecondEndingSignalWaitsForTheFirstOnesEnding) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, "env PS1='$ ' /bin/dash", scratch.dir());
  const GameWithDeafJob started = startWithDeafJob(tmux, scratch);
  ASSERT_FALSE(started.job.empty()) << tmux.screen();
  ASSERT_EQ(runProgram({"kill", "-TERM", started.game}).status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  runProgram({"kill", "-TERM", started.game});
  expectEndedAndTheTerminalSane(tmux, started, 128 + SIGTERM);
}

TEST(ShellScreen, AStopStopsTheShellWithTheGameAndFgBringsBothBack) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, jobControlBash, scratch.dir());
  std::string game;
  const std::string shell = openShellFromBash(tmux, scratch, game);
  ASSERT_FALSE(shell.empty()) << tmux.screen();
  tmux.typeLine("echo before-the-stop");
  ASSERT_TRUE(tmux.waitForText("\nbefore-the-stop")) << tmux.screen();

  ASSERT_EQ(runProgram({"kill", "-TSTP", game}).status, 0);
  EXPECT_TRUE(tmux.waitForText("Stopped")) << tmux.screen();
  EXPECT_TRUE(waitUntil([&] { return processState(shell) == 'T'; }))
      << processState(shell);
  EXPECT_EQ(tmux.display("#{alternate_on}"), "0");

  tmux.typeLine("fg");
  // The game's screen as it was, the shell running on it again.
  EXPECT_TRUE(tmux.waitForText("\nbefore-the-stop")) << tmux.screen();
  EXPECT_TRUE(waitUntil([&] { return processState(shell) != 'T'; }));
  tmux.typeLine("echo after-the-stop");
  EXPECT_TRUE(tmux.waitForText("\nafter-the-stop")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("before-the-stop"), std::string::npos);
  EXPECT_TRUE(leaveTheShell(tmux)) << tmux.screen();
}

// A job left running when the shell exits (nohup'ed, so deaf to the
// hang-up) does not outlive the shell: the game goes on without it.
TEST(ShellScreen, AJobLeftRunningEndsWhenTheShellExits) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, probeCommand("shell", scratch.file("game")), scratch.dir());
  const std::string shell = openShell(tmux, scratch);
  ASSERT_FALSE(shell.empty()) << tmux.screen();
  tmux.typeLine("nohup " + deafJob(scratch.file("job")) +
                " > /dev/null 2>&1 &");
  const std::string job = jobPid(scratch.file("job"));
  ASSERT_FALSE(job.empty()) << tmux.screen();
  EXPECT_TRUE(leaveTheShell(tmux)) << tmux.screen();
  EXPECT_TRUE(waitUntil([&] { return processGone(job); }))
      << "the job outlived the shell";
  EXPECT_EQ(sessionLeft(shell), "");
  EXPECT_FALSE(processGone(readText(scratch.file("game"))));
  if (!processGone(job)) kill(-std::stoi(job), SIGKILL);
}

// A stop of the game while its shell runs a command stops that command
// and the shell, and a continue gives the command back to the shell as its
// foreground job: Ctrl-C still reaches it, and nothing of it is left after
// the shell's exit.
TEST(ShellScreen, AStopDuringACommandLeavesItTheShellsForegroundJob) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, jobControlBash, scratch.dir());
  std::string game;
  const std::string shell = openShellFromBash(tmux, scratch, game);
  ASSERT_FALSE(shell.empty()) << tmux.screen();
  tmux.typeLine("sh -c 'echo $$ > " + scratch.file("job") +
                "; exec sleep 900'");
  const std::string job = jobPid(scratch.file("job"));
  ASSERT_FALSE(job.empty()) << tmux.screen();

  ASSERT_EQ(runProgram({"kill", "-TSTP", game}).status, 0);
  EXPECT_TRUE(tmux.waitForText("Stopped")) << tmux.screen();
  EXPECT_TRUE(waitUntil([&] {
    return processState(shell) == 'T' && processState(job) == 'T';
  })) << processState(shell)
      << processState(job);
  tmux.typeLine("fg");
  EXPECT_TRUE(waitUntil([&] {
    return processState(shell) != 'T' && processState(job) != 'T';
  })) << processState(shell)
      << processState(job);
  // Still the job the keys go to.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.sendKeys({"C-c"});
  EXPECT_TRUE(waitUntil([&] { return processGone(job); }))
      << "Ctrl-C did not reach the job: " << tmux.screen();
  // And the shell has the keys again.
  tmux.typeLine("echo at-the-prompt");
  EXPECT_TRUE(tmux.waitForText("\nat-the-prompt")) << tmux.screen();
  EXPECT_TRUE(leaveTheShell(tmux)) << tmux.screen();
  EXPECT_EQ(sessionLeft(shell), "");
  if (!processGone(job)) kill(-std::stoi(job), SIGKILL);
}

// Gone for good: not even a zombie waiting to be reaped.
bool reaped(const std::string& pid) { return !fs::exists("/proc/" + pid); }

// The children of `parent` that have ended and wait to be reaped.
int zombiesOf(const std::string& parent) {
  const std::string out =
      runProgram({"sh", "-c", "ps -o stat= --ppid " + parent + " | grep -c Z"})
          .output;
  return out.empty() ? -1 : std::stoi(out);
}

// What a job of the shell may leave outside its session, each writing its
// id to `pidFile`: a setsid job in the background, and a daemon that forks
// twice into a session of its own and ignores SIGTERM and the hang-up.
void writeStrayScripts(const Scratch& scratch) {
  std::ofstream(scratch.file("job.sh")) << "echo $$ > \"$1\"\nexec sleep 900\n";
  std::ofstream(scratch.file("daemon.sh"))
      << "( setsid sh -c 'trap \"\" TERM HUP; echo $$ > \"$1\"; exec sleep "
         "900' sh \"$1\" & )\n";
}

// After the shell's exit nothing it started is left, the setsid job and
// the deaf daemon included (they are still the game's descendants, handed
// to it as their parents ended), while the game goes on.
TEST(ShellScreen, ItsSetsidJobsAndDaemonsEndWhenItExits) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  writeStrayScripts(scratch);
  Tmux tmux(80, 25, probeCommand("shell", scratch.file("game")), scratch.dir());
  const std::string shell = openShell(tmux, scratch);
  ASSERT_FALSE(shell.empty()) << tmux.screen();
  const std::string game = readText(scratch.file("game"));
  tmux.typeLine("setsid sh job.sh " + shellQuoted(scratch.file("job")) + " &");
  tmux.typeLine("sh daemon.sh " + shellQuoted(scratch.file("daemon")));
  const std::string job = jobPid(scratch.file("job"));
  const std::string daemon = jobPid(scratch.file("daemon"));
  ASSERT_FALSE(job.empty()) << tmux.screen();
  ASSERT_FALSE(daemon.empty()) << tmux.screen();
  EXPECT_FALSE(processGone(job));
  EXPECT_FALSE(processGone(daemon));

  ASSERT_TRUE(leaveTheShell(tmux)) << tmux.screen();
  EXPECT_TRUE(waitUntil([&] { return reaped(job); }))
      << "the setsid job outlived the shell, state " << processState(job);
  EXPECT_TRUE(waitUntil([&] { return reaped(daemon); }))
      << "the daemon outlived the shell, state " << processState(daemon);
  EXPECT_FALSE(processGone(game));
  EXPECT_EQ(zombiesOf(game), 0);
  for (const std::string& pid : {job, daemon}) {
    if (!processGone(pid)) kill(std::stoi(pid), SIGKILL);
  }
  tmux.sendText("q");
}

// Orphans handed to the game are reaped as they end, while the shell
// still runs, not when the game ends: fifty setsid jobs leave nothing.
TEST(ShellScreen, OrphansHandedToTheGameAreReapedAsTheyEnd) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  Tmux tmux(80, 25, probeCommand("shell", scratch.file("game")), scratch.dir());
  const std::string shell = openShell(tmux, scratch);
  ASSERT_FALSE(shell.empty()) << tmux.screen();
  const std::string game = readText(scratch.file("game"));
  tmux.typeLine(
      "for i in $(seq 50); do setsid sh -c 'echo $$ >> ended' & done; wait; "
      "echo started-fifty");
  ASSERT_TRUE(tmux.waitForText("\nstarted-fifty")) << tmux.screen();
  ASSERT_TRUE(waitUntil([&] {
    std::ifstream in(scratch.file("ended"));
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines == 50;
  }));
  EXPECT_TRUE(waitUntil([&] { return zombiesOf(game) == 0; }))
      << zombiesOf(game) << " zombies wait for the game";
  // The shell, the one child the game waits for, was left to that wait.
  EXPECT_FALSE(processGone(shell));
  tmux.typeLine("echo still-here");
  EXPECT_TRUE(tmux.waitForText("\nstill-here")) << tmux.screen();
  EXPECT_TRUE(leaveTheShell(tmux)) << tmux.screen();
  tmux.sendText("q");
}

// A sound player that detaches a helper for each sample: each helper, once
// ended, is reaped while the game waits for a key.
TEST(ShellScreen, HelpersAPlayerDetachedAreReapedAsTheyEnd) {
  SKIP_WITHOUT_TMUX();
  Scratch scratch;
  const std::string line = "for n in 1 2 3; do ( sleep 0.3 & echo $! >> " +
                           shellQuoted(scratch.file("helpers")) + " ); done";
  Tmux tmux(80, 25,
            "env TERM=tmux-256color " + shellQuoted(probePath()) + " run-bg " +
                shellQuoted(line),
            scratch.dir());
  ASSERT_TRUE(tmux.waitForRow(13, "ran")) << tmux.screen();
  const std::string game = tmux.row(24).substr(4);
  std::vector<std::string> helpers;
  std::ifstream in(scratch.file("helpers"));
  for (std::string pid; std::getline(in, pid);) helpers.push_back(pid);
  ASSERT_EQ(helpers.size(), 3u);
  for (const std::string& helper : helpers) {
    EXPECT_TRUE(waitUntil([&] { return reaped(helper); }))
        << "helper " << helper << " state " << processState(helper);
  }
  EXPECT_EQ(zombiesOf(game), 0);
  EXPECT_FALSE(processGone(game));
  tmux.sendText("q");
}

struct LostCase {
  const char* name;
  const char* mode;  // what the probe is doing
  bool hangUpIgnored;
};
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class TerminalLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(TerminalLost, TheGameEndsAndItsShellWithIt) {
  SKIP_WITHOUT_TMUX();
  const LostCase& c = GetParam();
  Scratch scratch;
  // With the hang-up signal ignored only the lost input can end the game;
  // its parent, ignoring it too, outlives the terminal to note the status.
  const std::string command =
      std::string(c.hangUpIgnored ? "trap '' HUP; " : "") +
      "env TERM=tmux-256color SHELL=/bin/bash " + shellQuoted(probePath()) +
      " " + c.mode + "; echo $? > " + shellQuoted(scratch.file("status"));
  std::optional<Tmux> tmux;
  tmux.emplace(80, 25, "sh -c " + shellQuoted(command), scratch.dir());
  ASSERT_TRUE(tmux->waitFor([&] { return tmux->row(24).starts_with("pid "); }))
      << tmux->screen();
  const std::string game = tmux->row(24).substr(4);
  std::string shell;
  std::string job;
  if (std::string(c.mode) == "shell") {
    shell = openShell(*tmux, scratch);
    ASSERT_FALSE(shell.empty()) << tmux->screen();
    // A job of the shell's in the foreground, deaf to the hang-up.
    tmux->typeLine(deafJob(scratch.file("job")));
    job = jobPid(scratch.file("job"));
    ASSERT_FALSE(job.empty()) << tmux->screen();
  } else if (std::string(c.mode) == "polling") {
    ASSERT_TRUE(tmux->waitForRow(13, "metering")) << tmux->screen();
  }
  ASSERT_FALSE(game.empty());
  ASSERT_FALSE(processGone(game));

  tmux->killServer();
  EXPECT_TRUE(waitUntil([&] { return processGone(game); }))
      << "the game is still there, state " << processState(game);
  if (!shell.empty()) {
    EXPECT_TRUE(waitUntil([&] { return processGone(shell); }));
    EXPECT_TRUE(waitUntil([&] { return processGone(job); }))
        << "the shell's job outlived the game";
    EXPECT_EQ(sessionLeft(shell), "");
    if (!processGone(job)) kill(-std::stoi(job), SIGKILL);
  }
  if (c.hangUpIgnored) {
    EXPECT_TRUE(
        waitUntil([&] { return !readText(scratch.file("status")).empty(); }));
    EXPECT_EQ(readText(scratch.file("status")), "1");  // "lost the terminal"
  }
  tmux.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Places, TerminalLost,
    ::testing::Values(LostCase{"KeyWait", "draw", true},
                      LostCase{"Meter", "polling", true},
                      LostCase{"Shell", "shell", true},
                      LostCase{"ShellWithHangUpSignal", "shell", false}),
    [](const auto& lostCase) { return std::string(lostCase.param.name); });

}  // namespace
}  // namespace golf::testing
