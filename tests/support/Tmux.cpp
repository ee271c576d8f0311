/*
 * Drives a terminal program from a test by running the tmux command once for each action. The
 * constructor starts a session on a socket of its own, and the other methods reach it through
 * tmux(), which hands its arguments to runProgram(). Screen reads go through rows(), so the
 * watcher also sees the captures made while waiting. The waits poll on the calling thread until
 * their condition holds or time runs out. The results of sending keys are not checked, so a test
 * learns of a failure from what the pane shows.
 */
#include "support/Tmux.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>

#include "support/Paths.h"

extern char** environ;

namespace golf::testing {

CommandResult runProgram(const std::vector<std::string>& arguments) {
  CommandResult result;
  int out[2];
  // Failing here or in the spawn leaves the status at -1.
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int error =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this the read loop would never see the end, as the parent itself would still hold a
  // write end.
  close(out[1]);
  if (error == 0) {
    char buffer[4096];
    ssize_t n;
    // Read to the end before waiting: a child that fills the pipe would block, and waitpid with
    // it.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit of 3 gives 3; a kill by signal 9 gives 137.
    result.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(out[0]);
  return result;
}

std::string shellQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quote, adds an escaped one and opens it again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string probePath() { return binDir() + "/platform-probe"; }

// Expanded by the pane's shell from the variable the constructor sets; the quotes keep a path with
// blanks one word.
std::string typedProbePath() { return "\"$GOLF_BIN_DIR\"/platform-probe"; }

std::u32string decoded(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead >= 0xF0   ? 3
                      : lead >= 0xE0 ? 2
                      : lead >= 0xC0 ? 1
                                     : 0;
    // The lead byte keeps its low bits: for C3 A9 one byte follows, the mask is 1F, and 3 shifted
    // by 6 with 29 added gives E9.
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += point;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool Tmux::available() {
  // command is built into the shell, so sh has to run it.
  return runProgram({"sh", "-c", "command -v tmux >/dev/null"}).status == 0;
}

Tmux::Tmux(int columns, int rows, const std::string& command,
           const std::string& directory) {
  // With the process id this keeps apart the sockets of tests in one process and of processes
  // running side by side.
  static std::atomic<int> serial{0};
  // Under the temporary directory, never beside the build: a socket's name
  // has room for 107 bytes, and a clone's path may take more.
  socketPath_ = (std::filesystem::temp_directory_path() /
                 ("golf-tmux-" + std::to_string(getpid()) + "-" +
                  std::to_string(serial++)))
                    .string();
  // The pane's shell finds the build's programs by a short name, so that a
  // line typed at it does not wrap however long the clone's path is.
  std::vector<std::string> arguments = {
      "new-session", "-d",
      "-x",          std::to_string(columns),
      "-y",          std::to_string(rows),
      "-s",          "t",
      "-e",          "GOLF_BIN_DIR=" + binDir()};
  if (!directory.empty()) {
    arguments.push_back("-c");
    arguments.push_back(directory);
  }
  arguments.push_back("env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command);
  tmux(arguments);
  // The pane keeps what the command left after it ends.
  tmux({"set-option", "-t", "t", "remain-on-exit", "on"});
}

Tmux::~Tmux() {
  tmux({"kill-server"});
  // The server leaves its socket behind.
  unlink(socketPath_.c_str());
}

void Tmux::killServer() { tmux({"kill-server"}); }

CommandResult Tmux::tmux(std::vector<std::string> arguments) {
  // An own socket and an empty configuration keep the user's tmux sessions and settings out; -u
  // makes the client take UTF-8 for granted.
  arguments.insert(arguments.begin(),
                   {"tmux", "-u", "-S", socketPath_, "-f", "/dev/null"});
  return runProgram(arguments);
}

std::vector<std::string> Tmux::rows(bool escapes) {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "t"};
  if (escapes) arguments.push_back("-e");
  std::string text = tmux(arguments).output;
  if (watcher_) watcher_(text);
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

std::string Tmux::screen() {
  std::string out;
  for (const std::string& line : rows()) out += line + "\n";
  return out;
}

std::string Tmux::row(int row) {
  std::vector<std::string> all = rows();
  if (row < 1 || row > static_cast<int>(all.size())) return {};
  std::string line = all[static_cast<std::size_t>(row - 1)];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string Tmux::display(const std::string& format) {
  std::string out = tmux({"display-message", "-p", "-t", "t", format}).output;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::u32string Tmux::cells(int rowNumber, int column, std::size_t length) {
  std::vector<std::string> all = rows();
  if (rowNumber < 1 || rowNumber > static_cast<int>(all.size()) || column < 1)
    return {};
  std::u32string line = decoded(all[static_cast<std::size_t>(rowNumber - 1)]);
  const std::size_t from = static_cast<std::size_t>(column - 1);
  // Padding first lets substr return the full length: from ab, column 2 and length 3 give b and
  // two blanks.
  if (line.size() < from + length) line.resize(from + length, U' ');
  return line.substr(from, length);
}

void Tmux::watch(std::function<void(const std::string&)> watcher) {
  watcher_ = std::move(watcher);
}

void Tmux::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "t"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

void Tmux::typeLine(const std::string& text) {
  // Two calls, because -l would type Enter as five letters.
  sendText(text);
  sendKeys({"Enter"});
}

void Tmux::sendText(const std::string& text) {
  tmux({"send-keys", "-t", "t", "-l", text});
}

void Tmux::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
}

bool Tmux::waitFor(const std::function<bool()>& condition,
                   std::chrono::seconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last look, for a condition met during the last sleep or a timeout of zero.
  return condition();
}

bool Tmux::waitForText(const std::string& text) {
  return waitFor([&] { return screen().find(text) != std::string::npos; });
}

bool Tmux::waitForRow(int rowNumber, const std::string& text) {
  // row() drops trailing blanks, so a text that ends in one never matches.
  return waitFor([&] { return row(rowNumber) == text; });
}

bool Tmux::waitForCells(int rowNumber, int column, const std::u32string& text,
                        std::chrono::seconds timeout) {
  // Here blanks at the end do count, as cells() pads the row.
  return waitFor([&] { return cells(rowNumber, column, text.size()) == text; },
                 timeout);
}

bool Tmux::sendUntil(const std::vector<std::string>& keys,
                     const std::function<bool()>& next, int attempts) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    sendKeys(keys);
    // With the default three attempts this gives up after about thirty seconds.
    if (waitFor(next, std::chrono::seconds(10))) return true;
  }
  return false;
}

}  // namespace golf::testing
