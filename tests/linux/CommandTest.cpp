// The game's command lines on the real machine: what the game does itself,
// what reaches the shell, where a child's input and output go, how the
// command is found, and the interactive shell with the game's prompt.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/processes/CommandLine.h"
#include "support/NamedRows.h"
#include "support/Tmux.h"

// These tests reach the command code at three depths: the command_line functions are called
// directly, a LinuxPlatform is driven inside this process with terminal and audio off, and the
// probe program is started as a real process, through pipes by runHeadless or inside a tmux
// screen. Commands under test write what they see to files in a temporary directory, so the
// evidence survives even when their output is thrown away. The in-process tests change the working
// directory and SHELL, which the whole test process shares, and put them back at the end. The tmux
// tests poll for a state with a limit, because the probe and its children run at their own pace.
extern char** environ;

namespace golf::testing {
namespace {

namespace fs = std::filesystem;

// A fresh directory under /tmp, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X's in the buffer it is given, so the pattern has to be a writable
    // local string.
    std::string pattern =
        (fs::temp_directory_path() / "golf-linux-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // Emptying a directory needs write and search rights on it, so the owner's rights are added
    // back before the removal. The error_code forms keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add,
                    ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  std::string file(const std::string& name) const {
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a child that wrote nothing shows up as
// a failed comparison and not as an exception.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeScript(const std::string& path, const std::string& body) {
  // The stream is a temporary, so the script is flushed and closed by the end of this statement,
  // before anything can run it.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::others_read | fs::perms::others_exec);
}

struct ProbeRun {
  // Stays -1 when the probe could not be spawned or was ended by a signal, a value no exit status
  // can have.
  int status = -1;
  std::string output;  // standard output and error together
};

// The probe without a terminal, with a pipe (not /dev/null) as its
// standard input so a child that inherited it would show.
ProbeRun runHeadless(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // File actions run in the order they were added, so the original pipe ends are closed after
  // their copies are in place on 0, 1 and 2. Without this the child would also hold the write end
  // of its own standard input.
  for (int fd : {in[0], in[1], out[0], out[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<std::string> argv = {program, "--headless"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // These are pointers into the strings of argv, which must not grow or change from here until the
  // spawn. The list ends with a null pointer, as posix_spawn requires.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, and takes the program as a path
  // without searching PATH.
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(),
                          envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // The parent's copy of the write end has to go before the read loop, which would otherwise never
  // see the end of the output. The write end of the input pipe stays open until the child is done,
  // so a child that inherited that input would find a silent pipe and not an end of file.
  close(out[1]);
  ProbeRun run;
  if (error == 0) {
    char buffer[4096];
    ssize_t n;
    // Output is drained before the wait, since a child that filled the pipe would block and never
    // exit. The loop ends when the last holder of the write end closes it, which includes any
    // process the probe left running with it.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
      run.output.append(buffer, n);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(in[1]);
  close(out[0]);
  return run;
}

// Naming an interpreter that does not exist lets a test prove whether a command tries to start
// one.
LinuxPlatformOptions withoutTerminal(
    const std::string& interpreter = "/bin/sh") {
  LinuxPlatformOptions options;
  options.terminal = false;
  options.audio = false;
  options.interpreter = interpreter;
  return options;
}

TEST(CommandLineMeaning, GameLinesMapToWhatLinuxDoes) {
  using command_line::Kind;
  struct Case {
    std::string line;
    Kind kind;
    std::string text;
    bool discard;
  };
  // The near misses matter as much as the plain forms. "cdplay" begins with cd but is run as a
  // program, and "2> nul" stays in the text, while a closing "> nul" is cut off and sets discard.
  // Backslashes become slashes in a cd path, but the /q of a player is left alone.
  const Case cases[] = {
      {"cls", Kind::ClearScreen, "", false},
      {"CLS > nul", Kind::ClearScreen, "", true},
      {"C:", Kind::Drive, "", false},
      {"cd/home/player/golf", Kind::ChangeDirectory, "/home/player/golf",
       false},
      {"cd /tmp", Kind::ChangeDirectory, "/tmp", false},
      {"cd\\games\\golf", Kind::ChangeDirectory, "/games/golf", false},
      {"cd..", Kind::ChangeDirectory, "..", false},
      {"cdplay golf.wav", Kind::Run, "cdplay golf.wav", false},
      {"wplay /q golf.wav > nul", Kind::Run, "wplay /q golf.wav", true},
      {" golf.wav > nul", Kind::Run, "golf.wav", true},  // no player chosen
      {"nusound /v:10 clap.wav >nul", Kind::Run, "nusound /v:10 clap.wav",
       true},
      {"plany x.wav 2> nul", Kind::Run, "plany x.wav 2> nul", false},
      {"command /k prompt=Type exit to return to the golf game.$_$p$g",
       Kind::Shell, "Type exit to return to the golf game.$_$p$g", false},
  };
  for (const Case& c : cases) {
    command_line::Parsed parsed = command_line::parse(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.text, c.text) << c.line;
    EXPECT_EQ(parsed.discardOutput, c.discard) << c.line;
  }
}

TEST(CommandLineMeaning, ThePromptIsWrittenForEachShell) {
  using command_line::ShellKind;
  // In the DOS prompt $_ is a line end, $p the current directory, $g a ">" and $$ a single dollar
  // sign. The directory becomes $PWD or zsh's %/, which the shell works out at each prompt, so it
  // follows a later cd.
  const std::string dos = "Type exit to return to the golf game.$_$p$g";
  EXPECT_EQ(command_line::promptFor(dos, ShellKind::Bash),
            "Type exit to return to the golf game.\n$PWD>");
  EXPECT_EQ(command_line::promptFor(dos, ShellKind::Posix),
            "Type exit to return to the golf game.\n$PWD>");
  EXPECT_EQ(command_line::promptFor(dos, ShellKind::Zsh),
            "Type exit to return to the golf game.\n%/>");
  // Signs the shell would expand are shown as they stand.
  EXPECT_EQ(command_line::promptFor("100% $$5 `x`", ShellKind::Bash),
            "100% \\$5 \\`x\\`");
  // A percent sign starts an escape in a zsh prompt, so a literal one is doubled there, while
  // Bash's stays single.
  EXPECT_EQ(command_line::promptFor("100%", ShellKind::Zsh), "100%%");
  EXPECT_EQ(command_line::shellKindOf("/usr/bin/bash"), ShellKind::Bash);
  EXPECT_EQ(command_line::shellKindOf("/bin/dash"), ShellKind::Posix);
}

TEST(CommandsInProcess, ClsDriveAndCdNeedNoInterpreter) {
  TempDir dir;
  const fs::path before = fs::current_path();
  // An interpreter that cannot start shows that none of these starts it.
  LinuxPlatform platform(withoutTerminal("/nonexistent/sh"));
  // Marks in the first and the last cell of the screen show that cls reaches both ends.
  platform.putCell(1, 1, Cell{'X', 0x1F});
  platform.putCell(25, 80, Cell{'Y', 0x4E});
  platform.runCommand("cls", CommandMode::Background);
  for (int row : {1, 13, 25}) {
    for (int column : {1, 40, 80}) {
      EXPECT_EQ(platform.cellAt(row, column), (Cell{' ', 0x07}))
          << row << "," << column;
    }
  }
  platform.runCommand("C:", CommandMode::Background);
  platform.runCommand("cd" + dir.path().string(), CommandMode::Background);
  // The temporary directory may be reached through a symbolic link, while the current directory is
  // reported resolved, so the expected path is resolved too.
  EXPECT_EQ(fs::path(platform.currentDirectory()), fs::canonical(dir.path()));
  platform.runCommand("cd /", CommandMode::Background);
  EXPECT_EQ(platform.currentDirectory(), "/");
  // A directory that is not there leaves the current one.
  platform.runCommand("cd /nonexistent/golf", CommandMode::Background);
  EXPECT_EQ(platform.currentDirectory(), "/");
  fs::current_path(before);
}

TEST(CommandsInProcess, AnInterpreterThatCannotStartIsAFatalError) {
  LinuxPlatform platform(withoutTerminal("/nonexistent/sh"));
  for (CommandMode mode : {CommandMode::Background, CommandMode::Interactive}) {
    try {
      platform.runCommand("wplay /q golf.wav > nul", mode);
      // Records the failure without leaving the test, so the second mode is still tried.
      ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
      EXPECT_STREQ(error.what(),
                   "cannot start the command interpreter /nonexistent/sh: "
                   "No such file or directory");
    }
  }
  // The shell falls back to the interpreter when the user's shell is gone.
  const char* shell = std::getenv("SHELL");
  // Copied because setenv may invalidate the pointer getenv returned. The pointer itself is later
  // compared with null only to tell an unset SHELL from an empty one.
  std::string saved = shell != nullptr ? shell : "";
  setenv("SHELL", "/nonexistent/bash", 1);
  EXPECT_THROW(
      platform.runCommand("command /k prompt=$p$g", CommandMode::Background),
      FatalError);
  if (shell != nullptr) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
}

TEST(CommandChildren, ABackgroundChildHasNoInputNoOutputAndNoTerminal) {
  TempDir dir;
  const std::string out = dir.file("seen");
  // Each part of the command tries one way out: standard output, standard error, the interpreter's
  // own "not found" message, and the terminal. Opening /dev/tty fails in a process without a
  // controlling terminal, and that failure is what writes "no-tty". The two lines in the file show
  // that the command ran to its end although nothing reached the pipe.
  ProbeRun run = runHeadless(
      probePath(),
      {"run-bg",
       "readlink /proc/self/fd/0 > " + out +
           "; echo LEAKED; echo LEAKED >&2; nosuchcommand_golf;"
           " (echo LEAKED > /dev/tty) 2>/dev/null || echo no-tty >> " +
           out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(readText(out), "/dev/null\nno-tty\n");
}

TEST(CommandChildren, NulDiscardsOutputAndErrorsOfAForegroundChild) {
  // The ending applies to the whole line and not just to its last command, so both echoes before
  // it have to be silent as well.
  ProbeRun discarded = runHeadless(
      probePath(),
      {"run-fg", "echo SHOWN; echo SHOWN >&2; nosuchcommand_golf > nul"});
  EXPECT_EQ(discarded.status, 0);
  EXPECT_EQ(discarded.output, "");
  // Without the ending the same child's output does arrive.
  ProbeRun shown = runHeadless(probePath(), {"run-fg", "echo SHOWN"});
  EXPECT_EQ(shown.output, "SHOWN\n");
}

TEST(CommandChildren, CommandsAreFoundBesideTheGameThenOnPath) {
  TempDir dir;
  fs::create_directory(dir.path() / "game");
  fs::create_directory(dir.path() / "path");
  const std::string game = dir.file("game/platform-probe");
  // The probe is copied so that the directory beside the running program is one this test fills.
  fs::copy_file(probePath(), game);
  const std::string out = dir.file("found");
  // The scripts append to one file, so it records both the order in which they ran and any that
  // ran twice.
  writeScript(dir.file("game/golf-only-beside"), "echo beside >> " + out);
  writeScript(dir.file("path/golf-only-on-path"), "echo on-path >> " + out);
  writeScript(dir.file("game/golf-both"), "echo both-beside >> " + out);
  writeScript(dir.file("path/golf-both"), "echo both-path >> " + out);
  ProbeRun run = runHeadless(
      game, {"run-bg", "golf-only-beside; golf-only-on-path; golf-both > nul"},
      {"PATH=" + dir.file("path") + ":/usr/bin:/bin"});
  EXPECT_EQ(run.status, 0) << run.output;
  // The game's own programs win over any of the same name on PATH.
  EXPECT_EQ(readText(out), "beside\non-path\nboth-beside\n");
}

TEST(CommandChildren, TheMissingInterpreterStopsTheProgramWithItsReport) {
  ProbeRun run = runHeadless(probePath(), {"--interpreter", "/nonexistent/sh",
                                           "run-bg", "echo hi > nul"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.output,
      "platform-probe: cannot start the command interpreter /nonexistent/sh: "
      "No such file or directory\n");
}

// GTEST_SKIP returns from the function it stands in, so this is a macro: inside a helper function
// it would leave the helper and the test would go on.
#define SKIP_WITHOUT_TMUX() \
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed"

TEST(CommandOnTerminal, NoTextOfABackgroundChildReachesTheScreen) {
  SKIP_WITHOUT_TMUX();
  Tmux tmux(
      80, 25,
      "env TERM=tmux-256color " + shellQuoted(probePath()) + " run-bg " +
          shellQuoted("echo LEAKED; echo LEAKED >&2; echo LEAKED > /dev/tty; "
                      "nosuchcommand_golf"));
  // Waiting for the probe's own report comes first, because a screen read too early would show no
  // leaked text whatever the child did.
  ASSERT_TRUE(tmux.waitForRow(13, "ran")) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("LEAKED"), std::string::npos) << tmux.screen();
  EXPECT_EQ(tmux.screen().find("not found"), std::string::npos)
      << tmux.screen();
  // The game still has the keyboard.
  tmux.sendKeys({"F1"});
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 0 59")) << tmux.screen();
}

// The parent of a process, from /proc (0 when it is gone or a zombie).
pid_t runningParent(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The line reads "pid (name) state parent", and the name may itself hold spaces and brackets, so
  // the last ")" is the one to count from. In "42 (a b) S 7" it is at index 7, the state at 9 and
  // the parent's number at 11, where atol reads up to the next space.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 4 >= line.size() ||
      line[close + 2] == 'Z') {
    return 0;
  }
  return static_cast<pid_t>(std::atol(line.c_str() + close + 4));
}

// A sound player that detaches itself (a session of its own, its parent
// gone) and ignores SIGTERM and the hang-up becomes the game's to reap,
// and does not outlive it.
TEST(CommandOnTerminal, APlayerThatDetachesItselfEndsWithTheGame) {
  SKIP_WITHOUT_TMUX();
  const fs::path dir =
      fs::temp_directory_path() / ("golf-daemon-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string pidFile = (dir / "daemon").string();
  // The inner shell ignores HUP and TERM, and ignored signals stay ignored across exec. It writes
  // its own pid and then becomes sleep under that same pid, so the file names the lasting process.
  // The "&" lets the outer shell end and orphan it. The status file is written once the probe
  // itself has exited.
  Tmux tmux(80, 25,
            "env TERM=tmux-256color " + shellQuoted(probePath()) + " run-bg " +
                shellQuoted("setsid sh -c 'trap \"\" HUP TERM; echo $$ > " +
                            pidFile + "; exec sleep 900' &") +
                "; echo status=$? > " + shellQuoted((dir / "status").string()));
  ASSERT_TRUE(tmux.waitForRow(13, "ran")) << tmux.screen();
  const std::string game = tmux.row(24).substr(4);
  pid_t daemon = 0;
  for (int i = 0; i < 400 && daemon == 0; ++i) {
    std::ifstream in(pidFile);
    std::string text;
    // The shell creates the file before it writes the number, so an empty line means trying again.
    // The limit is 400 tries of 25 ms, about 10 seconds.
    if (std::getline(in, text) && !text.empty()) daemon = std::stoi(text);
    if (daemon == 0) usleep(25000);
  }
  ASSERT_GT(daemon, 0);
  // Its parent gone, it has come to the game rather than to init.
  for (int i = 0; i < 400 && runningParent(daemon) != std::stoi(game); ++i) {
    usleep(25000);
  }
  EXPECT_EQ(runningParent(daemon), std::stoi(game));

  tmux.sendText("q");
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    std::ifstream in(dir / "status");
    std::string text;
    ended = std::getline(in, text) && text == "status=0";
    if (!ended) usleep(25000);
  }
  EXPECT_TRUE(ended) << tmux.screen();
  // A parent of 0 stands for gone or zombie, and there is no polling here: once the probe's status
  // is written, its player must already have ended.
  EXPECT_EQ(runningParent(daemon), 0) << "the player outlived the game";
  if (runningParent(daemon) != 0) kill(daemon, SIGKILL);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

class ShellOnTerminal : public ::testing::TestWithParam<std::string> {};

TEST_P(ShellOnTerminal, TheShellShowsTheGamesPromptAndGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  const std::string shell = GetParam();
  if (access(shell.c_str(), X_OK) != 0)
    GTEST_SKIP() << shell << " is not installed";
  TempDir dir;
  // The prompt prints the shell's directory, so the path is resolved first to match it letter for
  // letter.
  const std::string home = fs::canonical(dir.path()).string();
  Tmux tmux(80, 25,
            "env TERM=tmux-256color SHELL=" + shell + " " +
                shellQuoted(probePath()) + " shell",
            home);
  EXPECT_TRUE(
      tmux.waitForText("Type exit to return to the golf game.\n" + home + ">"))
      << tmux.screen();
  // A second directory shows that the prompt is worked out anew and was not fixed when the shell
  // started.
  tmux.typeLine("cd /");
  EXPECT_TRUE(tmux.waitForText("Type exit to return to the golf game.\n/>"))
      << tmux.screen();
  tmux.typeLine("exit");
  // The game's again, and what the shell left is still on its screen.
  EXPECT_TRUE(tmux.waitForCells(12, 1, U"back from the shell"))
      << tmux.screen();
  EXPECT_EQ(tmux.row(1), "GLYPHS: ╔═╗║╚╝☻♣°»░▒▓█");
  EXPECT_NE(tmux.screen().find("Type exit to return to the golf game.\n/>"),
            std::string::npos)
      << tmux.screen();
  // tmux reports 1 while the program in it is on the alternate screen, so the shell's visit has
  // not dropped the game out of it.
  EXPECT_EQ(tmux.display("#{alternate_on}"), "1");
  tmux.sendKeys({"F2"});
  EXPECT_TRUE(tmux.waitForRow(10, "keys: 0 60")) << tmux.screen();
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellOnTerminal,
                         ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const auto& row) {
                           // Test names may hold letters, digits and underscores, so a path such
                           // as /bin/bash cannot be used as it stands.
                           return ::golf::testing::rowName(row.param);
                         });

}  // namespace
}  // namespace golf::testing
