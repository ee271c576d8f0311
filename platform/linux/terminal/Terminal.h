// The game's screen and keyboard on the user's terminal, through the
// terminal library: the 80x25 cells drawn at the top-left with their
// code-page-437 glyphs and PC colours, the cursor, keys read without echo,
// and the wait for a key that wakes on a key, a window-size change or the
// deadline.
//
// Cells reach the terminal only when the screen is brought up to date
// (before a key wait blocks, before a child runs, and now and then while
// keys are polled); only cells that differ from what the terminal already
// shows are sent. A terminal smaller than 80x25 is first asked to grow
// (the window-size request some emulators honour), and if it has not
// within a moment it shows a request to enlarge it: bringing the screen up
// to date waits until it has been enlarged, or ends the program when the
// user leaves instead (q, Esc, F10, Ctrl-C).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CellGrid.h"
#include "platform/Platform.h"

namespace golf {

class Terminal {
 public:
  // Takes over the terminal on standard input and output (which must be
  // one). Nothing, and the reason in `error`, when it cannot be used.
  static std::unique_ptr<Terminal> open(const CellGrid& grid,
                                        std::string* error);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal back as the user had it. Safe to call twice.
  void close();

  void placeCursor(int row, int column);
  void showCursor(bool visible);
  // The terminal is to be cleared and drawn anew at the next refresh.
  void redrawAll() { fullRedraw_ = true; }

  // Brings the terminal up to date with the cells; waits while the
  // terminal is too small. Throws FatalError when the user leaves then.
  void refresh();
  // The visible meter is wanted outside the game's cells: a terminal that
  // has no room for it is asked for the row below the game too (26 rows),
  // and when it has not grown within a moment, the next refresh says that
  // the meter will not be drawn before the game is shown, until a key (the
  // game then plays on without it) or a window change that makes room.
  void wantRoomForMeter();

  // A key with the instant it arrived: when poll() first reported the
  // keyboard readable for it (for an escape sequence, its first byte), or
  // when it was read if no wait saw it come.
  std::optional<KeyEvent> pollKey();
  // See Platform::waitForKey.
  void waitForKey(std::optional<TimePoint> deadline);
  bool keyPending() const { return !pending_.empty(); }

  // Draws what is shown outside the game's cells (into the terminal
  // library's screen) whenever the terminal is brought up to date.
  std::function<void()> drawOutside;
  // Sends only what is outside the game's cells, now; false when the
  // terminal cannot show it (handed over, too small, closed).
  bool refreshOutside();

  // The visible cursor as the game last placed it.
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }

  // While a command shell runs on the game's screen, the keys that would
  // signal the game (Ctrl-C, Ctrl-Z, Ctrl-\) are keys for the shell.
  class ShellModes {
   public:
    explicit ShellModes(Terminal& terminal);
    ~ShellModes();
    ShellModes(const ShellModes&) = delete;
    ShellModes& operator=(const ShellModes&) = delete;

   private:
    Terminal& terminal_;
  };
  // Passes every key that has arrived as the terminal library decoded it:
  // a character, or a KEY_* code when `isKeyCode`. A window-size change is
  // acted on. Throws FatalError when the terminal has gone.
  void readKeyCodes(
      const std::function<void(std::uint32_t code, bool isKeyCode)>& deliver);
  // Acts on a window-size change the wake pipe reported.
  void noticeWindowChange();

 private:
  Terminal(const CellGrid& grid, void* screen);
  bool tooSmall() const;
  void applyWindowSize();
  void askToGrow();
  void showSizeRequest();
  void waitWhileTooSmall();
  // Whether the meter's notice is still to be shown (the meter wanted, no
  // room for it, not yet answered by a key).
  bool meterNoticeDue();
  void showMeterNotice();
  void waitAtMeterNotice();
  // Blocks until the keyboard has input (true) or the window may have
  // changed size (false), reaping the orphans that end meanwhile. Throws
  // FatalError when the terminal has gone.
  bool waitForKeyOrResize();
  // Shows `lines` alone on the terminal, each wrapped to its width.
  void showAlone(const std::vector<std::string>& lines);
  void drawCells();
  void drawOutsideInPlace();
  void readPending();
  // Keeps a key the terminal library decoded for the game's key waits.
  void keep(std::uint32_t code, bool isKeyCode, TimePoint arrived);
  // Throws FatalError when the keyboard's input has ended, hung up or
  // failed: such a terminal reports itself readable forever.
  void checkInputAlive();
  // The game's terminal modes: the library's, without flow control (so
  // Ctrl-S cannot freeze the game) and, for a shell, without signal keys.
  void applyModes(bool forShell);
  void refreshNow();
  int pairFor(std::uint8_t attribute);

  const CellGrid& grid_;
  void* screen_;  // the terminal library's SCREEN
  bool open_ = true;
  bool fullRedraw_ = true;
  bool showingRequest_ = false;
  int preferredRows_ = screenRows;
  bool meterWanted_ = false;
  bool colours_ = false;
  bool sixteenColours_ = false;
  bool defaultColours_ = false;
  std::array<Cell, screenRows * screenColumns> drawn_{};
  std::array<int, 256> pairs_{};  // colour pair per attribute; -1: not yet
  int cursorRow_ = 1, cursorColumn_ = 1;
  bool cursorVisible_ = true;
  int cursorState_ = -1;          // what the terminal was last told
  unsigned savedLocalFlags_ = 0;  // the local modes before a shell
  std::deque<KeyEvent> pending_;
  // When poll() reported input that has not been read yet.
  std::optional<TimePoint> readableSince_;
  std::chrono::steady_clock::time_point lastRefresh_{};
};

}  // namespace golf
