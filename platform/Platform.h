// The one interface through which golfcore and the three programs reach the
// machine: the 80x25 cell screen, the keyboard, the joystick button, the
// speaker, the clock, the command interpreter and the working directory's
// files. Nothing above this layer makes a system call or talks to the
// terminal; the Linux and browser backends and the fake used by tests are
// its implementations.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/MeterLadder.h"

namespace golf {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// A monotonic instant. The fake platform's clock is virtual and starts at 0.
using TimePoint = std::chrono::nanoseconds;

// The speaker's time base: one count is 2048 / 1193182 s (about 1.7164 ms).
inline constexpr std::int64_t toneClockNumerator = 2048;
inline constexpr std::int64_t toneClockDenominator = 1193182;

// One count in milliseconds, for the clocks that keep time in them (the
// browser's).
inline constexpr double countMilliseconds =
    1000.0 * toneClockNumerator / toneClockDenominator;

inline constexpr TimePoint countsToTime(std::int64_t counts) {
  return TimePoint{counts * toneClockNumerator * 1'000'000'000 /
                   toneClockDenominator};
}

struct CursorPosition {
  int row = 1;
  int column = 1;
};

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// One screen cell: a code-page-437 character and its attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// A key as it came from the keyboard: its text (one code-page-437
// character, or character 0 and the scan code) and the instant it arrived on
// the monotonic clock, which may lie well before the moment it is read.
struct KeyEvent {
  std::string text;
  TimePoint arrivedAt{0};
};

// What the program waits for when it begins to wait for a key. A backend
// with keys of its own (a touch screen's, a soft keyboard) offers these.
enum class InputKind {
  AnyKey,     // any key will do ("press any key", a pause a key ends)
  Meter,      // any key stops the meter whose notes are about to sound
  OneOfKeys,  // an answer from `keys`; other keys are refused or ignored
  Text,       // typed text, ended by Enter
};

struct InputWanted {
  InputKind kind = InputKind::AnyKey;
  // The key texts, as pollKey gives them: for OneOfKeys the answers; for
  // AnyKey those of them that mean something of their own ("Press e to
  // exit or any other key to continue").
  std::vector<std::string> keys;
  bool operator==(const InputWanted&) const = default;
};

// What is said to a player who does not see the screen.
enum class SpeechKind {
  // At a key wait: the rows written since the last wait, one line each.
  Screen,
  // A character typed into a text answer, as it is echoed.
  Typed,
  // The character Backspace took out of a text answer.
  Erased,
};

struct Utterance {
  SpeechKind kind = SpeechKind::Screen;
  // UTF-8. A Screen utterance has one line per row, in reading order; a
  // Typed or Erased one the character alone.
  std::vector<std::string> lines;
  bool operator==(const Utterance&) const = default;
};

// How a command line's child is attached to the user.
enum class CommandMode {
  // Output discarded, standard input not the keyboard (sound players,
  // "cls", the directory restore).
  Background,
  // The child (the command shell) runs on the game's own 80x25 screen and
  // reads the player's keys; the game keeps its terminal throughout. What
  // the child writes lands in the game's cells, and on return they hold
  // what it left and the visible cursor is where it left it: nothing is
  // redrawn. Without a terminal the child shares the game's input and
  // output.
  Interactive,
};

// The longest command line the Linux backend can run: it hands the line to
// its interpreter as one argument, of at most 128 KiB with its terminating
// zero.
inline constexpr std::size_t longestCommandLine = 128 * 1024 - 1;

// A failure the program cannot go on from (an interpreter that cannot be
// started, a file that cannot be written). The program stops with this
// message after the terminal has been restored.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Screen: rows 1..25, columns 1..80 -------------------------------
  virtual void putCell(int row, int column, Cell cell) = 0;
  virtual Cell cellAt(int row, int column) const = 0;
  // Moves rows 2..25 up by one; row 25 becomes blanks of `attribute`.
  virtual void scrollUp(std::uint8_t attribute) = 0;
  // The visible (display) cursor.
  virtual void placeCursor(int row, int column) = 0;
  virtual void showCursor(bool visible) = 0;
  // Where the visible cursor stands: where it was last placed, or where an
  // interactive command left it. A backend that cannot tell gives nothing.
  virtual std::optional<CursorPosition> visibleCursor() const {
    return std::nullopt;
  }

  // --- Keyboard -------------------------------------------------------
  // A key read without echo, if one is pending: one character for an
  // ordinary key (code-page-437), or character 0 and the scan code for a
  // function or cursor key. Enter is 13, Backspace 8, Esc 27.
  virtual std::optional<KeyEvent> pollKey() = 0;
  // Blocks until a key is pending or `deadline` has passed (no deadline:
  // until a key is pending). Returns at once when a key is pending. Never
  // busy-waits. The screen is brought up to date before blocking.
  virtual void waitForKey(std::optional<TimePoint> deadline) = 0;
  // Said each time the program begins to wait for a key, and as a meter
  // begins: what it waits for. A backend without keys of its own ignores it.
  virtual void inputWanted(const InputWanted& wanted) = 0;
  // What a player who does not see the screen is to hear: handed over at
  // a key wait just before inputWanted, never while a meter plays, and as
  // text is typed. A backend that does not speak (or leaves it to a screen
  // reader) ignores it.
  virtual void speak(const Utterance& utterance) = 0;

  // --- Joystick button A ----------------------------------------------
  // True when the button was pressed since the last reading; the reading
  // clears the latch. Without a joystick always false.
  virtual bool buttonLatch() = 0;

  // --- Speaker ----------------------------------------------------------
  // Sounds `frequencyHz` (0: silence, a rest) from now until `endsAt`, then
  // falls silent by itself. `counts` is the same length on the tone clock,
  // for recording. A later call replaces a tone still sounding.
  virtual void startTone(int frequencyHz, int counts, TimePoint endsAt) = 0;
  // The instant a sound the speaker plays at `played` reaches the listener:
  // `played` plus the output's delay as measured when that sound was handed
  // to the device (the latest measurement for a sound not handed over yet).
  // Without an audio device, `played` itself.
  virtual TimePoint audibleTime(TimePoint played) const = 0;
  // How far ahead of its time the speaker puts what it is handed: a tone
  // handed over up to this late still sounds whole, from where it was
  // asked to start. Zero for a speaker that sounds a tone when it is handed
  // over (a late one is then shortened).
  virtual TimePoint toneLead() const { return TimePoint{0}; }

  // --- Visible meter ------------------------------------------------------
  // For players who cannot hear the meter: what is heard, shown outside the
  // 80x25 cells when the player asked for it and there is room. Nothing here
  // changes a cell or the timing.
  // Note `note` of `ladder` is heard from `audibleAt` on.
  virtual void meterNote(MeterLadder ladder, int note, TimePoint audibleAt) = 0;
  // The meter has stopped: nothing is shown any more.
  virtual void meterStopped() = 0;
  // A sample is playing (its name, e.g. "splash"); empty when it has ended.
  virtual void samplePlaying(const std::string& name) = 0;

  // --- Clock ------------------------------------------------------------
  virtual TimePoint now() const = 0;
  // Seconds since local midnight, with a fraction.
  virtual double secondsSinceMidnight() const = 0;
  virtual CalendarDate today() const = 0;

  // --- Command interpreter and working directory ----------------------
  // Runs one command line the way the game's interpreter runs it and
  // returns when it has ended. "cls" clears the screen in the
  // interpreter's colours. Throws FatalError when the interpreter cannot
  // be started.
  virtual void runCommand(const std::string& line, CommandMode mode) = 0;
  // The longest line runCommand can be handed; nothing where a line of any
  // length can be (a backend that hands it to no interpreter).
  virtual std::optional<std::size_t> longestCommand() const = 0;
  virtual std::string currentDirectory() const = 0;
  // Returns false when the directory cannot be entered.
  virtual bool changeDirectory(const std::string& path) = 0;

  // --- Files in the working directory ---------------------------------
  // The whole content, or nothing when there is no such file. A file that
  // is there but cannot be read (no permission, a directory, an I/O error)
  // throws FatalError naming it and the reason: it is never taken for a
  // missing one.
  virtual std::optional<std::string> readFile(const std::string& name) = 0;
  // For a file whose read has a fallback of its own: nothing also when the
  // file is there but cannot be read.
  std::optional<std::string> readFileOrNothing(const std::string& name) {
    try {
      return readFile(name);
    } catch (const FatalError&) {
      return std::nullopt;
    }
  }
  // Replaces the file as a whole: a crash or a full disk leaves either the
  // old content or the new one, never a part. A symbolic link is followed
  // and its target replaced; a file without any write bit is not replaced.
  // Throws FatalError (what failed and why) when it cannot be done.
  virtual void writeFile(const std::string& name,
                         const std::string& content) = 0;
  // Keeps `content` as a new backup of the file `name`, beside it (beside
  // a link's target): the first of name.bak, name.bak.1, name.bak.2, ...
  // that does not exist. Nothing already there is replaced. Returns the
  // backup's name; throws FatalError when it cannot be written.
  virtual std::string keepBackup(const std::string& name,
                                 const std::string& content) {
    for (int n = 0; n < maxBackups; ++n) {
      const std::string backup =
          name + ".bak" + (n == 0 ? std::string() : "." + std::to_string(n));
      bool taken = true;
      try {
        taken = readFile(backup).has_value();
      } catch (const FatalError&) {
        // There, though unreadable: not to be replaced either.
      }
      if (taken) continue;
      writeFile(backup, content);
      return backup;
    }
    throw FatalError("cannot keep a backup of " + name + ": " +
                     std::to_string(maxBackups) + " backups are there already");
  }
  static constexpr int maxBackups = 10000;
  // Replaces the file `name`, which is there but could not be read, with
  // `content`, after keeping it as it stands (unread, whatever its size) as
  // a new backup beside it, named as keepBackup names one. When the file
  // cannot be replaced (not a regular file, no write permission) nothing
  // is kept and FatalError says why, as writeFile would. Returns the
  // backup's name; nothing from a backend whose unreadable files are out
  // of its reach (a browser's storage that refused the read), which only
  // replaces the file.
  virtual std::optional<std::string> replaceKeepingOld(
      const std::string& name, const std::string& content) {
    writeFile(name, content);
    return std::nullopt;
  }
  // Runs `change` holding the lock of the file `name` against this same
  // call in every other program on the machine or in the browser (another
  // terminal, another tab): a read of the file inside `change` sees what
  // was written under the lock before it, and nobody else's locked change
  // lands between that read and the write. Where no other program can run
  // at the same time, `change` simply runs. Throws FatalError when the lock
  // cannot be had.
  virtual void withFileLocked(const std::string& name,
                              const std::function<void()>& change) {
    (void)name;
    change();
  }
  // Removes what writes of these files left behind when their program was
  // killed part way (temporary files that no writer holds any more),
  // beside each file and beside a symbolic link's target. Nothing to do
  // where a write leaves nothing behind.
  virtual void removeStaleTemporaries(const std::vector<std::string>&) {}
};

}  // namespace golf
