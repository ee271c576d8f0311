// The platform of the tests: a virtual clock that only pauses and notes
// advance, keys scripted to arrive at virtual times, at the next key wait or
// while a given note sounds, and recordings of everything the program did
// (tones, command lines, files), with an inspectable 80x25 grid.
//
// A program that waits for a key when the script has none left ends with
// ScriptExhausted, so a test plays a scripted stretch of a program and then
// looks at what a player would have seen and heard.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/CellGrid.h"
#include "platform/Platform.h"

namespace golf {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script has run out") {}
};

struct RecordedTone {
  int frequencyHz = 0;  // 0 for a rest
  int counts = 0;
  TimePoint startedAt{0};
  bool operator==(const RecordedTone& o) const {
    return frequencyHz == o.frequencyHz && counts == o.counts;
  }
};

struct RecordedCommand {
  std::string line;
  CommandMode mode = CommandMode::Background;
  TimePoint at{0};
};

// A call that tells the visible meter what is heard.
struct VisibleMeterEvent {
  enum class Kind { Note, Stopped, Sample };
  Kind kind = Kind::Note;
  MeterLadder ladder = MeterLadder::Swing;  // a note's
  int note = 0;
  TimePoint audibleAt{0};
  std::string sample;  // a sample's name, empty when it has ended
  TimePoint at{0};     // when the call was made
};

// As a test's failure shows it: "one of y n", "any key or e", "text".
inline void PrintTo(const InputWanted& wanted, std::ostream* out) {
  static constexpr const char* kinds[] = {"any key", "meter", "one of", "text"};
  *out << kinds[static_cast<int>(wanted.kind)];
  if (wanted.kind == InputKind::AnyKey && !wanted.keys.empty()) *out << " or";
  for (const std::string& key : wanted.keys) *out << ' ' << key;
}

// As a test's failure shows it: "screen: line | line", "typed: a".
inline void PrintTo(const Utterance& utterance, std::ostream* out) {
  static constexpr const char* kinds[] = {"screen", "typed", "erased"};
  *out << kinds[static_cast<int>(utterance.kind)] << ':';
  const char* separator = " ";
  for (const std::string& line : utterance.lines) {
    *out << separator << line;
    separator = " | ";
  }
}

class FakePlatform : public Platform {
 public:
  FakePlatform();

  // --- Script ------------------------------------------------------------
  // Keys that arrive one at a time, each when the program next blocks at a
  // key wait with nothing pending (so a wait's type-ahead flush never eats
  // them). Several keys in one call arrive at successive waits.
  void type(const std::string& key);
  void typeKeys(const std::vector<std::string>& keys);
  // Each character of `text` as one key at successive waits.
  void typeText(const std::string& text);
  // Several keys that arrive together at the next key wait (type-ahead a
  // flush may drop, or a whole line for a line input).
  void typeTogether(const std::vector<std::string>& keys);
  // A key that arrives at a virtual time (seconds from the start), and
  // carries that instant as its arrival time.
  void keyAt(double seconds, const std::string& key);
  void keyAt(TimePoint at, const std::string& key);
  // A key that arrives while the n-th sounding note (rests not counted,
  // counted from now, 1 = the next one) is playing: halfway through its
  // sound, as the instant it arrived.
  void keyDuringNote(int n, const std::string& key);
  // The joystick button pressed while the n-th sounding note from now plays.
  void buttonDuringNote(int n);
  bool scriptDone() const;

  // --- Screen ------------------------------------------------------------
  Cell cell(int row, int column) const { return cellAt(row, column); }
  // The 80 characters of a row, as code-page-437 bytes.
  std::string rowText(int row) const;
  // The row without its trailing blanks.
  std::string trimmedRow(int row) const;
  // `length` characters of a row from a column.
  std::string textAt(int row, int column, int length) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  // The attribute "cls" clears to (the user's colours).
  void setInterpreterColours(std::uint8_t attribute) {
    clsAttribute_ = attribute;
  }

  // --- Recordings --------------------------------------------------------
  const std::vector<RecordedTone>& tones() const { return tones_; }
  const std::vector<RecordedCommand>& commands() const { return commands_; }
  // The visible meter's notes and stops alone, without the samples.
  std::vector<VisibleMeterEvent> meterEvents() const;
  // The sample names of the command lines "<player> <name>.wav > nul".
  std::vector<std::string> samplesPlayed() const;
  const std::vector<VisibleMeterEvent>& visibleMeterEvents() const {
    return visibleMeter_;
  }
  // What the program said it waits for, each time, in order.
  const std::vector<InputWanted>& inputsWanted() const { return wanted_; }
  // What the program said, each time, in order.
  const std::vector<Utterance>& utterances() const { return said_; }
  // The lines of the Screen utterances, in order, as one list.
  std::vector<std::string> spokenLines() const;
  void clearRecordings();
  double seconds() const;

  // --- Files and directories ---------------------------------------------
  std::map<std::string, std::string> files;
  // Files that are there but cannot be read, with the reason.
  std::map<std::string, std::string> unreadableFiles;
  // Writes (and renames) throw FatalError with this reason when set.
  std::optional<std::string> writeFailure;
  std::set<std::string> missingDirectories;
  // Runs when a command line is run (a test's stand-in for the user in the
  // shell, or a player that fails).
  std::function<void(FakePlatform&, const RecordedCommand&)> onCommand;
  // What an interactive command (the shell) writes on the game's screen,
  // as a terminal shows it: from the cursor on, in the terminal's colours
  // (7 on 0), "\r" back to column 1, "\n" down a row (scrolling from the
  // last), a wrap after column 80. The cells and the cursor stay so when
  // it ends. Written after onCommand has run.
  std::string shellOutput;
  // Runs as withFileLocked waits for its lock: a test's stand-in for
  // another program that changes the file and lets the lock go just then.
  std::function<void(FakePlatform&, const std::string& name)> beforeFileLock;
  // The locks taken and the writes made, in order: "lock <name>",
  // "write <name>", "unlock <name>".
  std::vector<std::string> fileEvents;
  // Runs each time the program says what it waits for, after it has been
  // recorded (a test's player who acts on what is said).
  std::function<void(FakePlatform&, const InputWanted&)> onInputWanted;
  // Commands whose interpreter cannot be started.
  bool interpreterMissing = false;
  // The longest command line it runs (longestCommand): the Linux backend's
  // by default, none for the browser's.
  std::optional<std::size_t> commandLimit = longestCommandLine;
  // The length of a sample play on the virtual clock.
  double sampleSeconds = 0.0;
  // How late the speaker's sound reaches the listener: a constant, or, when
  // set, a function of the instant the sound is played.
  TimePoint outputLatency{0};
  std::function<TimePoint(TimePoint played)> outputLatencyAt;
  // How far ahead the speaker schedules what it is handed (toneLead).
  TimePoint scheduledAhead{0};
  // A timed wait that no key ends wakes this much after its deadline, as
  // on a loaded machine.
  TimePoint lateWakeUps{0};

  // --- Platform ----------------------------------------------------------
  void putCell(int row, int column, Cell cell) override;
  Cell cellAt(int row, int column) const override;
  void scrollUp(std::uint8_t attribute) override;
  void placeCursor(int row, int column) override;
  void showCursor(bool visible) override;
  std::optional<CursorPosition> visibleCursor() const override {
    return CursorPosition{cursorRow_, cursorColumn_};
  }
  std::optional<KeyEvent> pollKey() override;
  void waitForKey(std::optional<TimePoint> deadline) override;
  void inputWanted(const InputWanted& wanted) override;
  void speak(const Utterance& utterance) override {
    said_.push_back(utterance);
  }
  bool buttonLatch() override;
  void startTone(int frequencyHz, int counts, TimePoint endsAt) override;
  TimePoint audibleTime(TimePoint played) const override;
  TimePoint toneLead() const override { return scheduledAhead; }
  void meterNote(MeterLadder ladder, int note, TimePoint audibleAt) override;
  void meterStopped() override;
  void samplePlaying(const std::string& name) override;
  TimePoint now() const override { return now_; }
  double secondsSinceMidnight() const override;
  CalendarDate today() const override { return date; }
  void runCommand(const std::string& line, CommandMode mode) override;
  std::optional<std::size_t> longestCommand() const override {
    return commandLimit;
  }
  std::string currentDirectory() const override { return directory; }
  bool changeDirectory(const std::string& path) override;
  std::optional<std::string> readFile(const std::string& name) override;
  void writeFile(const std::string& name, const std::string& content) override;
  std::optional<std::string> replaceKeepingOld(
      const std::string& name, const std::string& content) override;
  void withFileLocked(const std::string& name,
                      const std::function<void()>& change) override;

  CalendarDate date{2026, 12, 23};
  double midnightOffset = 12 * 3600.0;  // the clock starts at noon
  std::string directory = "/home/player/golf";

 private:
  struct TimedKey {
    TimePoint at;
    std::string key;
  };
  struct NoteKey {
    int note;  // sounding-note count at which it arrives
    std::string key;
    bool button = false;
  };
  void releaseDueKeys();
  void printAtCursor(const std::string& text);
  void advanceTo(TimePoint t);

  CellGrid grid_;
  int cursorRow_ = 1, cursorColumn_ = 1;
  bool cursorVisible_ = true;
  std::uint8_t clsAttribute_ = 0x07;

  TimePoint now_{0};
  std::deque<KeyEvent> pending_;
  std::deque<std::vector<std::string>> atNextWait_;
  std::vector<TimedKey> timed_;
  std::vector<NoteKey> noteKeys_;
  int soundingNotes_ = 0;
  bool button_ = false;

  std::vector<RecordedTone> tones_;
  std::vector<InputWanted> wanted_;
  std::vector<Utterance> said_;
  std::vector<RecordedCommand> commands_;
  std::vector<VisibleMeterEvent> visibleMeter_;
};

// Runs a program until it ends by itself (true) or the key script runs
// out (false).
template <typename Program>
bool runScripted(Program&& program) {
  try {
    program();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

}  // namespace golf
