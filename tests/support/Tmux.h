// A detached tmux server of its own for one test: a pane of a given size
// running a command, read back with capture-pane and driven with
// send-keys. Every wait polls the pane with a generous timeout, so a slow
// machine only makes the tests slower.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace golf::testing {

struct CommandResult {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
};
// Runs a program (looked up on PATH) with its standard output captured.
CommandResult runProgram(const std::vector<std::string>& arguments);
// A word quoted for /bin/sh.
std::string shellQuoted(const std::string& word);
// The Linux platform's test program, in the build's bin directory.
std::string probePath();
// The same, as a line typed at a pane's shell names it (short, whatever
// the clone's path).
std::string typedProbePath();
// UTF-8 text as code points, one per character cell of the pane.
std::u32string decoded(const std::string& utf8);

class Tmux {
 public:
  static bool available();

  // `command` is run by /bin/sh in the pane, in `directory` if given.
  Tmux(int columns, int rows, const std::string& command,
       const std::string& directory = "");
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // The pane's text, one string per row (with SGR escapes if asked).
  std::vector<std::string> rows(bool escapes = false);
  std::string screen();
  // Row 1..n of the pane, without trailing blanks.
  std::string row(int row);
  std::string display(const std::string& format);
  // `length` cells of row 1..n from column 1..m, blanks past the line's end.
  std::u32string cells(int row, int column, std::size_t length);
  // Called with the pane's text on every capture, so that a test can watch
  // for what must never be shown.
  void watch(std::function<void(const std::string& screen)> watcher);

  void sendKeys(const std::vector<std::string>& keys);
  void sendText(const std::string& text);  // literally, no key names
  void typeLine(const std::string& text);  // the text, then Enter
  void resize(int columns, int rows);
  // Ends the server and with it the pane's terminal, as closing the window
  // would; the object is of no further use.
  void killServer();

  // Polls until `condition` holds; false after the timeout.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::seconds timeout = std::chrono::seconds(20));
  bool waitForText(const std::string& text);
  bool waitForRow(int row, const std::string& text);
  // Until the cells from `row`, `column` on show `text`.
  bool waitForCells(int row, int column, const std::u32string& text,
                    std::chrono::seconds timeout = std::chrono::seconds(20));
  // Sends `keys` and waits for `next`; a key that a program's type-ahead
  // flush dropped (typed in the instant between a prompt and its wait) is
  // sent again, after long enough that the first one is surely lost.
  bool sendUntil(const std::vector<std::string>& keys,
                 const std::function<bool()>& next, int attempts = 3);

 private:
  CommandResult tmux(std::vector<std::string> arguments);
  std::string socketPath_;
  std::function<void(const std::string&)> watcher_;
};

}  // namespace golf::testing
