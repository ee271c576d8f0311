#define NCURSES_WIDECHAR 1
#include "platform/linux/terminal/Terminal.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/Cp437.h"
#include "platform/linux/clock/MonotonicClock.h"
#include "platform/linux/processes/SignalGuard.h"
#include "platform/linux/terminal/KeyMap.h"
#include "platform/linux/terminal/MeterLine.h"

namespace golf {
namespace {

// Long enough for an escape sequence's bytes to follow its Esc, short
// enough that a lone Esc answers at once.
constexpr int escapeDelayMs = 40;
// How long a terminal asked to grow has to do it before the request to
// enlarge it is shown instead.
constexpr auto growWait = std::chrono::milliseconds(200);
// While keys are polled without a wait, the terminal is brought up to date
// at most this often.
constexpr auto pollRefreshInterval = std::chrono::milliseconds(20);

// PC colour numbers (blue is 1, red 4) in the terminal's numbering.
constexpr short pcToTerminalColour[8] = {
    COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

SCREEN* asScreen(void* screen) { return static_cast<SCREEN*>(screen); }

// A terminfo string without its padding marks ("$<5>"), which only the
// library's own output routine would honour.
void appendCapability(std::string& out, const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  std::string_view text(value);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(const CellGrid& grid,
                                         std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "the TERM environment variable is not set";
    return nullptr;
  }
  signal_guard::install();
  signal_guard::saveTerminalModes();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    *error = std::string("cannot use the terminal type \"") + term + "\"";
    return nullptr;
  }
  set_term(screen);
  // A terminal that cannot place the cursor (a printing one, "dumb") would
  // show nothing of the game while it runs invisibly.
  char* cursorAddress = tigetstr("cup");
  if (cursorAddress == nullptr ||
      cursorAddress == reinterpret_cast<char*>(-1)) {
    delscreen(screen);
    signal_guard::restoreTerminalModes();
    *error = std::string("cannot use the terminal type \"") + term +
             "\": it cannot place the cursor";
    return nullptr;
  }
  return std::unique_ptr<Terminal>(new Terminal(grid, screen));
}

Terminal::Terminal(const CellGrid& grid, void* screen)
    : grid_(grid), screen_(screen) {
  pairs_.fill(-1);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  keymap::defineKeypadKeys();
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(escapeDelayMs);
  if (has_colors() && start_color() == OK) {
    colours_ = true;
    sixteenColours_ = COLORS >= 16;
    defaultColours_ = use_default_colors() == OK;
  }
  applyModes(false);

  std::string restore;
  appendCapability(restore, "sgr0");
  appendCapability(restore, "op");
  appendCapability(restore, "rmkx");
  appendCapability(restore, "cnorm");
  appendCapability(restore, "rmcup");
  signal_guard::setRestoreBytes(restore.data(),
                                static_cast<int>(restore.size()));
  signal_guard::setTerminalOwned(true);
  signal_guard::installStopHandler();
  applyWindowSize();
}

Terminal::~Terminal() { close(); }

void Terminal::close() {
  if (!open_) return;
  open_ = false;
  curs_set(1);
  wattrset(stdscr, A_NORMAL);
  endwin();
  signal_guard::setTerminalOwned(false);
  signal_guard::restoreTerminalModes();
  delscreen(asScreen(screen_));
}

void Terminal::placeCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Terminal::showCursor(bool visible) { cursorVisible_ = visible; }

bool Terminal::tooSmall() const {
  return LINES < screenRows || COLS < screenColumns;
}

void Terminal::applyWindowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0 && (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  fullRedraw_ = true;
}

// The xterm window-size request (CSI 8 ; rows ; columns t): some emulators
// honour it, others ignore it harmlessly. A moment is given for the new
// size to arrive, as a window-size change.
void Terminal::askToGrow() {
  const std::string request =
      "\x1b[8;" + std::to_string(std::max(LINES, preferredRows_)) + ";" +
      std::to_string(std::max(COLS, screenColumns)) + "t";
  if (write(STDOUT_FILENO, request.data(), request.size()) < 0) return;
  const auto until = std::chrono::steady_clock::now() + growWait;
  while (tooSmall() || meterNoticeDue()) {
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    const timespec timeout = toTimespec(left);
    pollfd wake{signal_guard::wakeFd(), POLLIN, 0};
    if (ppoll(&wake, 1, &timeout, nullptr) > 0) {
      signal_guard::drainWake();
      applyWindowSize();
    }
  }
}

void Terminal::showAlone(const std::vector<std::string>& lines) {
  werase(stdscr);
  int row = 0;
  int width = std::max(COLS, 1);
  // An empty line is a blank row.
  for (const std::string& line : lines) {
    std::size_t at = 0;
    do {
      if (row < LINES) mvwaddnstr(stdscr, row, 0, line.c_str() + at, width);
      ++row;
      at += static_cast<std::size_t>(width);
    } while (at < line.size());
  }
  curs_set(0);
  cursorState_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
  showingRequest_ = true;
}

void Terminal::showSizeRequest() {
  showAlone({
      "The terminal is " + std::to_string(COLS) + " columns by " +
          std::to_string(LINES) + " rows.",
      "Please make the terminal at least 80 columns by 25 rows.",
      "The game goes on when it is large enough.",
      "Press q, Esc, F10 or Ctrl-C to leave.",
  });
}

void Terminal::wantRoomForMeter() {
  preferredRows_ = screenRows + 1;
  meterWanted_ = true;
}

bool Terminal::meterNoticeDue() {
  if (!meterWanted_) return false;
  // Room once is enough: a window made smaller later only hides it.
  if (meterPlace(LINES, COLS) != MeterPlace::None) meterWanted_ = false;
  return meterWanted_;
}

void Terminal::showMeterNotice() {
  showAlone({
      "The meter you can see (--show-meter) needs a spare row below the game",
      "(26 rows or more) or ten spare columns beside it (90 columns or more).",
      "This terminal is " + std::to_string(COLS) + " columns by " +
          std::to_string(LINES) + " rows and did not grow when asked,",
      "so the meter will not be drawn; make the window larger to see it.",
      "",
      "Press any key to play without it.",
  });
}

// Until a key, which is taken for the answer (the game plays on without
// the meter), or a window-size change (which may make room).
void Terminal::waitAtMeterNotice() {
  if (waitForKeyOrResize()) {
    bool answered = false;
    readKeyCodes([&](std::uint32_t, bool) { answered = true; });
    if (answered) meterWanted_ = false;
  }
  signal_guard::drainWake();
  applyWindowSize();
}

bool Terminal::waitForKeyOrResize() {
  pollfd fds[3] = {{signal_guard::wakeFd(), POLLIN, 0},
                   {STDIN_FILENO, POLLIN, 0},
                   {signal_guard::childWakeFd(), POLLIN, 0}};
  int ready = poll(fds, 3, -1);
  if (ready < 0 && errno != EINTR) throw FatalError("lost the terminal");
  if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    throw FatalError("lost the terminal");
  }
  if (fds[2].revents & POLLIN) signal_guard::reapEndedOrphans();
  return (fds[1].revents & POLLIN) != 0;
}

// Until a window-size change or a key: a key that leaves ends the program
// (Ctrl-C among them, read as a key meanwhile so that it ends it the same
// way), any other waits for the game.
void Terminal::waitWhileTooSmall() {
  termios modes{};
  const bool haveModes = tcgetattr(STDIN_FILENO, &modes) == 0;
  if (haveModes) {
    termios keysOnly = modes;
    keysOnly.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    tcsetattr(STDIN_FILENO, TCSANOW, &keysOnly);
  }
  struct ModesBack {
    bool restore;
    termios modes;
    ~ModesBack() {
      if (restore) tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
  } back{haveModes, modes};

  if (waitForKeyOrResize()) {
    const TimePoint arrived = monotonicNow();
    bool leave = false;
    readKeyCodes([&](std::uint32_t code, bool isKeyCode) {
      if (isKeyCode
              ? code == static_cast<std::uint32_t>(KEY_F(10))
              : (code == 'q' || code == 'Q' || code == 0x1b || code == 0x03)) {
        leave = true;
        return;
      }
      keep(code, isKeyCode, arrived);
    });
    if (leave) {
      throw FatalError("the terminal is smaller than 80 columns by 25 rows");
    }
  }
  signal_guard::drainWake();
  applyWindowSize();
}

void Terminal::refresh() {
  if (!open_) return;
  if (tooSmall() || meterNoticeDue()) askToGrow();
  for (;;) {
    while (tooSmall()) {
      showSizeRequest();
      waitWhileTooSmall();
    }
    if (!meterNoticeDue()) break;
    showMeterNotice();
    waitAtMeterNotice();
  }
  refreshNow();
}

void Terminal::refreshNow() {
  if (showingRequest_ || fullRedraw_) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  drawCells();
  drawOutsideInPlace();
  if (cursorVisible_) {
    wmove(stdscr, cursorRow_ - 1, cursorColumn_ - 1);
  }
  int wanted = cursorVisible_ ? 1 : 0;
  if (wanted != cursorState_) {
    curs_set(wanted);
    cursorState_ = wanted;
  }
  wnoutrefresh(stdscr);
  doupdate();
  lastRefresh_ = std::chrono::steady_clock::now();
}

// The cursor is left where the game's cells put it.
void Terminal::drawOutsideInPlace() {
  if (!drawOutside) return;
  int row = 0, column = 0;
  getyx(stdscr, row, column);
  drawOutside();
  wmove(stdscr, row, column);
}

bool Terminal::refreshOutside() {
  if (!open_ || showingRequest_ || tooSmall()) return false;
  drawOutsideInPlace();
  wnoutrefresh(stdscr);
  doupdate();
  return true;
}

int Terminal::pairFor(std::uint8_t attribute) {
  int& pair = pairs_[attribute];
  if (pair >= 0) return pair;
  int fg = attribute & 0x0F;
  int bg = (attribute >> 4) & 0x07;
  if (fg == 7 && bg == 0 && defaultColours_) {
    // The terminal's own colours: this is how the game shows the user's.
    pair = 0;
  } else {
    int terminalFg =
        pcToTerminalColour[fg & 7] + (fg >= 8 && sixteenColours_ ? 8 : 0);
    pair = alloc_pair(terminalFg, pcToTerminalColour[bg]);
    if (pair < 0) pair = 0;
  }
  return pair;
}

void Terminal::drawCells() {
  bool all = showingRequest_ || fullRedraw_;
  showingRequest_ = false;
  fullRedraw_ = false;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      int index = CellGrid::index(row, column);
      const Cell& cell = grid_.cells[index];
      if (!all && drawn_[index] == cell) continue;
      drawn_[index] = cell;
      int fg = cell.attribute & 0x0F;
      int bg = (cell.attribute >> 4) & 0x07;
      attr_t attrs = (cell.attribute & 0x80) ? A_BLINK : A_NORMAL;
      int pair = 0;
      if (colours_) {
        pair = pairFor(cell.attribute & 0x7F);
        if (fg >= 8 && !sixteenColours_) attrs |= A_BOLD;
      } else {
        if (fg >= 8) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
      }
      wchar_t text[2] = {static_cast<wchar_t>(cp437::toUnicode(cell.character)),
                         L'\0'};
      cchar_t shown;
      setcchar(&shown, text, attrs, 0, &pair);
      // The bottom-right cell reports an error (the cursor cannot move
      // past it) but is drawn all the same.
      mvwadd_wch(stdscr, row - 1, column - 1, &shown);
    }
  }
}

void Terminal::applyModes(bool forShell) {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    if (forShell) {
      savedLocalFlags_ = modes.c_lflag;
      modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
    } else if (savedLocalFlags_ != 0) {
      modes.c_lflag = savedLocalFlags_;
      savedLocalFlags_ = 0;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  // The library puts these modes back after a stop or a child.
  def_prog_mode();
}

Terminal::ShellModes::ShellModes(Terminal& terminal) : terminal_(terminal) {
  terminal_.applyModes(true);
}

Terminal::ShellModes::~ShellModes() { terminal_.applyModes(false); }

void Terminal::checkInputAlive() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) > 0 &&
      (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    throw FatalError("lost the terminal");
  }
}

void Terminal::noticeWindowChange() {
  signal_guard::drainWake();
  applyWindowSize();
}

void Terminal::readKeyCodes(
    const std::function<void(std::uint32_t, bool)>& deliver) {
  if (!open_) return;
  for (;;) {
    wint_t character = 0;
    int result = wget_wch(stdscr, &character);
    if (result == ERR) {
      checkInputAlive();
      return;
    }
    if (result == KEY_CODE_YES && character == KEY_RESIZE) {
      applyWindowSize();
      continue;
    }
    if (result == KEY_CODE_YES) {
      // A keypad key is the character printed on it, for the game and for
      // the shell alike.
      if (auto typed = keymap::keypadCharacter(static_cast<int>(character))) {
        deliver(static_cast<std::uint32_t>(*typed), false);
        continue;
      }
    }
    deliver(static_cast<std::uint32_t>(character), result == KEY_CODE_YES);
  }
}

void Terminal::readPending() {
  // Everything readable now came in by the time poll() saw input.
  const TimePoint arrived = readableSince_.value_or(monotonicNow());
  readableSince_.reset();
  readKeyCodes([&](std::uint32_t code, bool isKeyCode) {
    keep(code, isKeyCode, arrived);
  });
}

void Terminal::keep(std::uint32_t code, bool isKeyCode, TimePoint arrived) {
  std::optional<std::string> key =
      isKeyCode ? keymap::fromKeyCode(static_cast<int>(code))
                : keymap::fromCharacter(static_cast<char32_t>(code));
  if (key) pending_.push_back(KeyEvent{std::move(*key), arrived});
}

std::optional<KeyEvent> Terminal::pollKey() {
  if (!open_) return std::nullopt;
  if (!tooSmall() &&
      std::chrono::steady_clock::now() - lastRefresh_ >= pollRefreshInterval) {
    refreshNow();
  }
  if (pending_.empty()) readPending();
  if (pending_.empty()) return std::nullopt;
  KeyEvent key = std::move(pending_.front());
  pending_.pop_front();
  return key;
}

void Terminal::waitForKey(std::optional<TimePoint> deadline) {
  if (!open_) return;
  refresh();
  for (;;) {
    readPending();
    if (!pending_.empty()) return;
    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (deadline) {
      const TimePoint left = *deadline - monotonicNow();
      if (left <= TimePoint::zero()) return;
      timeout = toTimespec(left);
      timeoutPointer = &timeout;
    }
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                     {signal_guard::wakeFd(), POLLIN, 0},
                     {signal_guard::childWakeFd(), POLLIN, 0}};
    int ready = ppoll(fds, 3, timeoutPointer, nullptr);
    if (ready < 0 && errno != EINTR) throw FatalError("lost the terminal");
    if (ready <= 0) continue;
    // An orphan handed to the game is reaped as it ends, not at the end.
    if (fds[2].revents & POLLIN) signal_guard::reapEndedOrphans();
    // The key's arrival: now, not when the program gets round to it.
    if ((fds[0].revents & POLLIN) && !readableSince_) {
      readableSince_ = monotonicNow();
    }
    if (fds[1].revents & POLLIN) {
      signal_guard::drainWake();
      applyWindowSize();
      refresh();
    }
    // A hung-up terminal is "readable" too, with nothing to read: without
    // this the wait would spin.
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      throw FatalError("lost the terminal");
    }
  }
}

}  // namespace golf
