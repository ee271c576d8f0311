/*
 * Keeps the game's screen, cursor and key queue in memory and carries them to and from the browser
 * through the golf_host_ calls. Drawing changes only the grid and marks rows dirty; flush() sends
 * those rows, and it runs before a key wait, an inputWanted notice or a sample. Keys come in
 * through keyArrived, also while a host call has the program suspended, and stay queued until
 * pollKey takes them. Times are nanoseconds here and milliseconds at the bridge. A failed file
 * call comes back as a code and a reason, and is thrown as FatalError.
 */
#include "platform/web/WebPlatform.h"

#include <cmath>
#include <vector>

#include "platform/Cp437.h"
#include "platform/web/HostBridge.h"
#include "platform/web/KeyNames.h"
#include "platform/web/WebCommand.h"

namespace golf {
namespace {

// There is one directory: the one the page keeps the game's files in.
constexpr const char* gameDirectory = "C:\\KAVRIN";

constexpr std::uint8_t interpreterAttribute = 0x07;

// Rows and columns count from 1, so row 0 is outside and row screenRows is the last one inside;
// dirty_ is indexed by row - 1.
bool inScreen(int row, int column) {
  return row >= 1 && row <= screenRows && column >= 1 &&
         column <= screenColumns;
}

double toMs(TimePoint t) { return static_cast<double>(t.count()) / 1e6; }

// Rounds to the nearest nanosecond: 1.5 ms becomes 1,500,000.
TimePoint fromMs(double ms) {
  return TimePoint{static_cast<std::int64_t>(std::llround(ms * 1e6))};
}

}  // namespace

WebPlatform::WebPlatform() { fill(interpreterAttribute); }

// Marks every row, changed or not, so the constructor's call also makes the first flush() draw the
// whole screen.
void WebPlatform::fill(std::uint8_t attribute) {
  grid_.fill(attribute);
  dirty_.fill(true);
}

void WebPlatform::keyArrived(std::string text, TimePoint arrivedAt) {
  keys_.push_back(KeyEvent{std::move(text), arrivedAt});
}

void WebPlatform::flush() {
  // Both buffers serve every row, and the host gets views of this memory, not copies: it must be
  // done with them when golf_host_draw_row returns.
  std::array<std::uint16_t, screenColumns> text{};
  std::array<std::uint8_t, screenColumns> attributes{};
  for (int row = 1; row <= screenRows; ++row) {
    if (!dirty_[static_cast<std::size_t>(row - 1)]) continue;
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell cell = grid_.at(row, column);
      const auto i = static_cast<std::size_t>(column - 1);
      // Every glyph of the PC set lies in the Basic Multilingual Plane.
      text[i] = static_cast<std::uint16_t>(cp437::toUnicode(cell.character));
      attributes[i] = cell.attribute;
    }
    golf_host_draw_row(row, text.data(), attributes.data());
    dirty_[static_cast<std::size_t>(row - 1)] = false;
  }
  if (cursorDirty_) {
    golf_host_cursor(cursorRow_, cursorColumn_, cursorVisible_ ? 1 : 0);
    cursorDirty_ = false;
  }
}

void WebPlatform::putCell(int row, int column, Cell cell) {
  if (!inScreen(row, column)) return;
  Cell& target = grid_.at(row, column);
  // An unchanged cell leaves its row clean, so writing the same text again sends nothing to the
  // page.
  if (target == cell) return;
  target = cell;
  dirty_[static_cast<std::size_t>(row - 1)] = true;
}

Cell WebPlatform::cellAt(int row, int column) const {
  if (!inScreen(row, column)) return Cell{};
  return grid_.at(row, column);
}

void WebPlatform::scrollUp(std::uint8_t attribute) {
  grid_.scrollUp(attribute);
  dirty_.fill(true);
}

void WebPlatform::placeCursor(int row, int column) {
  // A position off the screen is ignored and the cursor stays where it was.
  if (!inScreen(row, column)) return;
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorDirty_ = true;
}

void WebPlatform::showCursor(bool visible) {
  cursorVisible_ = visible;
  cursorDirty_ = true;
}

std::optional<CursorPosition> WebPlatform::visibleCursor() const {
  return CursorPosition{cursorRow_, cursorColumn_};
}

std::optional<KeyEvent> WebPlatform::pollKey() {
  if (keys_.empty()) return std::nullopt;
  // Moved out first, because pop_front destroys the element.
  KeyEvent key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

// Can return with no key, at the deadline, so callers poll afterwards and wait again if need be.
// The flush comes before the early returns, so the screen is brought up to date even when a key is
// already queued.
void WebPlatform::waitForKey(std::optional<TimePoint> deadline) {
  flush();
  if (!keys_.empty()) return;
  if (deadline && *deadline <= now()) return;
  // A negative time tells the host there is no deadline.
  golf_host_wait(deadline ? toMs(*deadline) : -1.0);
}

void WebPlatform::inputWanted(const InputWanted& wanted) {
  // The page has the current rows before it learns what is waited for. The enumerators of `kind`
  // must keep the bridge's numbering, 0 to 3.
  flush();
  golf_host_input_wanted(static_cast<int>(wanted.kind),
                         keynames::namesOf(wanted.keys).c_str());
}

void WebPlatform::speak(const Utterance& utterance) {
  std::string text;
  for (const std::string& line : utterance.lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  golf_host_speak(static_cast<int>(utterance.kind), text.c_str());
}

bool WebPlatform::buttonLatch() { return golf_host_button_latch() != 0; }

void WebPlatform::startTone(int frequencyHz, int counts, TimePoint endsAt) {
  const double endsAtMs = toMs(endsAt);
  // The bridge wants a start, so it is reckoned back from the end: 4 counts ending at 1000 ms
  // start at 1000 - 4 * countMilliseconds.
  golf_host_tone(frequencyHz, counts, endsAtMs - counts * countMilliseconds,
                 endsAtMs);
}

TimePoint WebPlatform::audibleTime(TimePoint played) const {
  return fromMs(golf_host_audible_time(toMs(played)));
}

// A length of time in a TimePoint, not an instant.
TimePoint WebPlatform::toneLead() const {
  return fromMs(golf_host_tone_lead());
}

void WebPlatform::meterNote(MeterLadder ladder, int note, TimePoint audibleAt) {
  golf_host_meter_note(ladder == MeterLadder::Swing ? 0 : 1, note,
                       toMs(audibleAt));
}

void WebPlatform::meterStopped() { golf_host_meter_stopped(); }

void WebPlatform::samplePlaying(const std::string& name) {
  golf_host_sample_playing(name.c_str());
}

TimePoint WebPlatform::now() const { return fromMs(golf_host_now()); }

double WebPlatform::secondsSinceMidnight() const {
  return golf_host_seconds_since_midnight();
}

CalendarDate WebPlatform::today() const {
  const int packed = golf_host_today();
  // With a number ending in 0704, / 100 % 100 keeps the month 07 and % 100 the day 04.
  return CalendarDate{packed / 10000, packed / 100 % 100, packed % 100};
}

void WebPlatform::writeShellNotice() {
  // Written where the shell's own output would start, in its colours.
  const char* lines[] = {
      " There is no command shell in this browser version.",
      " Press Enter to return to the golf game.",
  };
  // The two lines fill rows 3 and 4, which leaves the cursor at the start of row 5. They reach the
  // page at the flush in the waitForKey that follows.
  int row = 3;
  for (const char* line : lines) {
    int column = 1;
    for (const char* c = line; *c != '\0' && column <= screenColumns; ++c) {
      putCell(row, column++,
              Cell{static_cast<std::uint8_t>(*c), interpreterAttribute});
    }
    ++row;
  }
  placeCursor(row, 1);
}

void WebPlatform::runCommand(const std::string& line, CommandMode mode) {
  const web_command::Parsed parsed =
      web_command::parse(line, mode == CommandMode::Interactive);
  switch (parsed.kind) {
    case web_command::Kind::ClearScreen:
      fill(interpreterAttribute);
      placeCursor(1, 1);
      return;
    case web_command::Kind::Drive:
    case web_command::Kind::Unknown:
      return;
    case web_command::Kind::ChangeDirectory:
      // The answer is dropped: a directory that does not exist changes nothing and reports
      // nothing.
      if (!parsed.text.empty()) changeDirectory(parsed.text);
      return;
    case web_command::Kind::Shell: {
      writeShellNotice();
      // Keys typed before the notice was there belong to the game.
      keys_.clear();
      // Only Enter, which KeyDown.cpp delivers as "\r", ends the notice. Other keys are taken from
      // the queue and lost, and a wait that brought no key just starts again.
      for (;;) {
        waitForKey(std::nullopt);
        auto key = pollKey();
        if (key && key->text == "\r") return;
      }
    }
    case web_command::Kind::PlaySample:
      // What was drawn before a sample plays is on the screen while it plays.
      flush();
      // Suspends the program until the sample ends. The result is ignored, so a missing sample
      // counts as a command that has finished.
      golf_host_play_sample(parsed.text.c_str());
      return;
  }
}

std::string WebPlatform::currentDirectory() const { return gameDirectory; }

// Only compares, since there is no other directory to move to. The match is exact, letter case
// included.
bool WebPlatform::changeDirectory(const std::string& path) {
  return path == gameDirectory || path == "." || path == "\\KAVRIN" ||
         path == "C:\\KAVRIN\\";
}

std::optional<std::string> WebPlatform::readFile(const std::string& name) {
  const int size = golf_host_file_size(name.c_str());
  // Tested before the general negative case, so that an unreadable file stops the program instead
  // of passing for a missing one.
  if (size == -2) {
    std::vector<char> error(256, '\0');
    golf_host_file_error(error.data(), static_cast<int>(error.size()));
    throw FatalError("cannot read " + name + ": " + error.data());
  }
  if (size < 0) return std::nullopt;
  std::string content(static_cast<std::size_t>(size), '\0');
  // Nothing may suspend the program between the size call and this one, as the content waits in a
  // single shared slot. An empty file skips the copy and returns an empty string, not nothing.
  if (size > 0) golf_host_file_read(name.c_str(), content.data());
  return content;
}

void WebPlatform::writeFile(const std::string& name,
                            const std::string& content) {
  // Holds a reason of up to 255 bytes and its closing zero.
  std::vector<char> error(256, '\0');
  if (golf_host_file_write(name.c_str(), content.data(),
                           static_cast<int>(content.size()), error.data(),
                           static_cast<int>(error.size())) != 1) {
    throw FatalError("cannot write " + name + ": " + error.data());
  }
}

void WebPlatform::withFileLocked(const std::string& name,
                                 const std::function<void()>& change) {
  std::vector<char> error(256, '\0');
  // A refused lock throws before `release` exists, so a lock that was not obtained is not
  // released.
  if (golf_host_file_lock(name.c_str(), error.data(),
                          static_cast<int>(error.size())) != 1) {
    throw FatalError("cannot change " + name + ": " + error.data());
  }
  // Released however the change ends: a failed write stops the program,
  // and another tab must not wait for a lock nobody holds.
  struct Release {
    const std::string& name;
    ~Release() { golf_host_file_unlock(name.c_str()); }
  } release{name};
  // The lock stays held while `change` waits for the storage, so a read and the write based on it
  // belong together in one call.
  change();
}

}  // namespace golf
