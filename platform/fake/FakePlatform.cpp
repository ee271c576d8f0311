/*
 * Plays a whole machine in memory for tests: a virtual clock, scripted input, a character grid,
 * and logs of tones, commands, speech and file work. Scripted keys wait in three stores, by
 * virtual time, by next key wait and by note count, and reach the program through pending_, which
 * pollKey empties from the front. The clock moves just where waitForKey or a sample command calls
 * advanceTo, so a program that polls without waiting sees time stand still. startTone turns
 * note-bound keys into timed ones, which then need a later wait or poll to be delivered.
 */
#include "platform/fake/FakePlatform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace golf {

namespace {

// runCommand and samplesPlayed both test for this ending, so the lines that take up sample time
// are the ones listed as samples.
constexpr std::string_view sampleEnding = ".wav > nul";

// Both bounds are inclusive and count from 1: row 0 and row screenRows + 1 both throw.
void checkPosition(int row, int column) {
  if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
    throw std::out_of_range("cell outside the screen: row " +
                            std::to_string(row) + ", column " +
                            std::to_string(column));
  }
}

// The size test must come first: with a shorter text the unsigned subtraction would wrap and
// substr would throw.
bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

FakePlatform::FakePlatform() { grid_.fill(0x07); }

// --- Script ----------------------------------------------------------------

void FakePlatform::type(const std::string& key) {
  atNextWait_.push_back({key});
}

void FakePlatform::typeKeys(const std::vector<std::string>& keys) {
  for (const auto& key : keys) type(key);
}

void FakePlatform::typeText(const std::string& text) {
  for (char c : text) type(std::string(1, c));
}

// The list stays one entry, so a single wait delivers all of it. An empty list still uses up a
// wait, which then returns with no key pending.
void FakePlatform::typeTogether(const std::vector<std::string>& keys) {
  atNextWait_.push_back(keys);
}

void FakePlatform::keyAt(double seconds, const std::string& key) {
  // Times are whole nanoseconds, so 1.5 becomes 1500000000. Rounding keeps a product that falls
  // just short of a whole number from losing a nanosecond.
  keyAt(TimePoint{static_cast<std::int64_t>(std::llround(seconds * 1e9))}, key);
}

void FakePlatform::keyAt(TimePoint at, const std::string& key) {
  // Keys at the same time arrive in the order they were scripted.
  auto place =
      std::upper_bound(timed_.begin(), timed_.end(), at,
                       [](TimePoint t, const TimedKey& k) { return t < k.at; });
  // Keeps timed_ sorted by time, which releaseDueKeys and waitForKey rely on when they look at the
  // front alone.
  timed_.insert(place, TimedKey{at, key});
}

// Stores an absolute note count: after 3 sounding notes, n = 2 waits for note 5. With n = 0 or
// less the note has already begun, so the entry never fires and scriptDone stays false.
void FakePlatform::keyDuringNote(int n, const std::string& key) {
  noteKeys_.push_back(NoteKey{soundingNotes_ + n, key, false});
}

void FakePlatform::buttonDuringNote(int n) {
  noteKeys_.push_back(NoteKey{soundingNotes_ + n, "", true});
}

bool FakePlatform::scriptDone() const {
  return atNextWait_.empty() && timed_.empty() && noteKeys_.empty() &&
         pending_.empty();
}

// --- Screen ----------------------------------------------------------------

std::string FakePlatform::rowText(int row) const {
  return textAt(row, 1, screenColumns);
}

std::string FakePlatform::trimmedRow(int row) const {
  std::string line = rowText(row);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
  // erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Does not wrap to the next row: running past the last column throws from cellAt. A length of 0
// gives an empty string without checking the position.
std::string FakePlatform::textAt(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(cellAt(row, column + i).character);
  }
  return text;
}

void FakePlatform::putCell(int row, int column, Cell cell) {
  checkPosition(row, column);
  grid_.at(row, column) = cell;
}

Cell FakePlatform::cellAt(int row, int column) const {
  checkPosition(row, column);
  return grid_.at(row, column);
}

void FakePlatform::scrollUp(std::uint8_t attribute) {
  grid_.scrollUp(attribute);
}

void FakePlatform::placeCursor(int row, int column) {
  checkPosition(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void FakePlatform::showCursor(bool visible) { cursorVisible_ = visible; }

// --- Keyboard ----------------------------------------------------------------

void FakePlatform::releaseDueKeys() {
  while (!timed_.empty() && timed_.front().at <= now_) {
    pending_.push_back(KeyEvent{timed_.front().key, timed_.front().at});
    timed_.erase(timed_.begin());
  }
}

// An earlier time is ignored, so waiting for a deadline already past cannot turn the clock back.
void FakePlatform::advanceTo(TimePoint t) {
  if (t > now_) now_ = t;
}

// Never blocks, moves the clock or draws on atNextWait_; those keys need an untimed waitForKey
// first.
std::optional<KeyEvent> FakePlatform::pollKey() {
  releaseDueKeys();
  if (pending_.empty()) return std::nullopt;
  KeyEvent key = std::move(pending_.front());
  pending_.pop_front();
  return key;
}

// Tries its sources in a fixed order: pending keys, then for a timed wait the timed keys alone,
// otherwise the next batch and last the timed keys. A timed wait leaves atNextWait_ untouched, so
// typed keys are kept for a wait without a deadline.
void FakePlatform::waitForKey(std::optional<TimePoint> deadline) {
  releaseDueKeys();
  if (!pending_.empty()) return;
  if (deadline) {
    // A key exactly at the deadline still ends the wait. With a deadline of 5 s, a key at 6 s and
    // lateWakeUps of 2 s, the clock goes to 7 s and the key is released by the next poll or wait,
    // stamped 6 s.
    if (!timed_.empty() && timed_.front().at <= *deadline) {
      advanceTo(timed_.front().at);
      releaseDueKeys();
    } else {
      advanceTo(*deadline + lateWakeUps);
    }
    return;
  }
  // A batch arrives at the current instant, ahead of timed keys still in the future, and the clock
  // does not move.
  if (!atNextWait_.empty()) {
    for (auto& key : atNextWait_.front())
      pending_.push_back(KeyEvent{key, now_});
    atNextWait_.pop_front();
    return;
  }
  if (!timed_.empty()) {
    advanceTo(timed_.front().at);
    releaseDueKeys();
    return;
  }
  // A real wait would block forever here; the exception lets runScripted return false instead.
  throw ScriptExhausted();
}

void FakePlatform::inputWanted(const InputWanted& wanted) {
  wanted_.push_back(wanted);
  if (onInputWanted) onInputWanted(*this, wanted);
}

std::vector<std::string> FakePlatform::spokenLines() const {
  std::vector<std::string> lines;
  for (const Utterance& utterance : said_) {
    if (utterance.kind != SpeechKind::Screen) continue;
    lines.insert(lines.end(), utterance.lines.begin(), utterance.lines.end());
  }
  return lines;
}

// Reading clears the latch, so several presses between two reads count as one.
bool FakePlatform::buttonLatch() {
  bool pressed = button_;
  button_ = false;
  return pressed;
}

// --- Speaker -----------------------------------------------------------------

TimePoint FakePlatform::audibleTime(TimePoint played) const {
  return played + (outputLatencyAt ? outputLatencyAt(played) : outputLatency);
}

// Records the tone and returns without moving the clock. Rests are logged too but leave before the
// count, so they do not shift the notes that scripted keys refer to.
void FakePlatform::startTone(int frequencyHz, int counts,
                             TimePoint /*endsAt*/) {
  tones_.push_back(RecordedTone{frequencyHz, counts, now_});
  if (frequencyHz <= 0) return;
  ++soundingNotes_;
  for (auto it = noteKeys_.begin(); it != noteKeys_.end();) {
    if (it->note == soundingNotes_) {
      if (it->button) {
        button_ = true;
      } else {
        // A note begun at 10 s that lasts 0.4 s gets its key at 10.2 s. The button differs: it is
        // latched as soon as the note starts.
        keyAt(now_ + countsToTime(counts) / 2, it->key);
      }
      it = noteKeys_.erase(it);
    } else {
      ++it;
    }
  }
}

// --- Clock -------------------------------------------------------------------

double FakePlatform::seconds() const {
  return static_cast<double>(now_.count()) / 1e9;
}

double FakePlatform::secondsSinceMidnight() const {
  // Wraps at midnight: from a noon offset of 43200, 13 hours later is 90000, which gives 3600, one
  // in the morning.
  return std::fmod(midnightOffset + seconds(), 86400.0);
}

// --- Command interpreter
// -------------------------------------------------------

void FakePlatform::runCommand(const std::string& line, CommandMode mode) {
  if (interpreterMissing) {
    throw FatalError("the command interpreter cannot be started");
  }
  // The hook receives this local copy, not the element in commands_, so it may clear or extend
  // that list without its reference dangling.
  RecordedCommand command{line, mode, now_};
  commands_.push_back(command);
  if (line == "cls") {
    grid_.fill(clsAttribute_);
    cursorRow_ = 1;
    cursorColumn_ = 1;
  }
  if (onCommand) onCommand(*this, command);
  if (mode == CommandMode::Interactive) printAtCursor(shellOutput);
  // Applies in either mode and comes after the hook, which therefore still sees the sample's
  // starting time.
  if (endsWith(line, sampleEnding)) {
    advanceTo(now_ + TimePoint{static_cast<std::int64_t>(
                         std::llround(sampleSeconds * 1e9))});
  }
}

// Starts from a cursor that placeCursor has checked and keeps row and column on the screen, so
// cells are written without checkPosition.
void FakePlatform::printAtCursor(const std::string& text) {
  int row = cursorRow_, column = cursorColumn_;
  // Delays the wrap until another character comes. A full row of 80 leaves the cursor at column
  // 80, and a following "\r\n" moves down one row, not two.
  bool wrapPending = false;
  auto lineFeed = [&] {
    if (row == screenRows) {
      grid_.scrollUp(0x07);
    } else {
      ++row;
    }
  };
  for (char c : text) {
    if (c == '\r') {
      column = 1;
      wrapPending = false;
    } else if (c == '\n') {
      lineFeed();
      wrapPending = false;
    } else {
      if (wrapPending) {
        column = 1;
        lineFeed();
        wrapPending = false;
      }
      grid_.at(row, column) = Cell{static_cast<std::uint8_t>(c), 0x07};
      if (column == screenColumns) {
        wrapPending = true;
      } else {
        ++column;
      }
    }
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Takes the word between the last blank and the ending: "play ding.wav > nul" gives "ding". A line
// without a blank is taken whole.
std::vector<std::string> FakePlatform::samplesPlayed() const {
  std::vector<std::string> names;
  for (const auto& command : commands_) {
    std::string_view line = command.line;
    if (!endsWith(line, sampleEnding)) continue;
    line.remove_suffix(sampleEnding.size());
    auto blank = line.rfind(' ');
    names.emplace_back(
        blank == std::string_view::npos ? line : line.substr(blank + 1));
  }
  return names;
}

// The clock, the remaining script, the note count and fileEvents are left as they are.
void FakePlatform::clearRecordings() {
  tones_.clear();
  commands_.clear();
  visibleMeter_.clear();
  wanted_.clear();
  said_.clear();
}

void FakePlatform::meterNote(MeterLadder ladder, int note,
                             TimePoint audibleAt) {
  VisibleMeterEvent event;
  event.ladder = ladder;
  event.note = note;
  event.audibleAt = audibleAt;
  event.at = now_;
  visibleMeter_.push_back(event);
}

void FakePlatform::meterStopped() {
  VisibleMeterEvent event;
  event.kind = VisibleMeterEvent::Kind::Stopped;
  event.at = now_;
  visibleMeter_.push_back(event);
}

void FakePlatform::samplePlaying(const std::string& name) {
  VisibleMeterEvent event;
  event.kind = VisibleMeterEvent::Kind::Sample;
  event.sample = name;
  event.at = now_;
  visibleMeter_.push_back(event);
}

std::vector<VisibleMeterEvent> FakePlatform::meterEvents() const {
  std::vector<VisibleMeterEvent> events;
  for (const VisibleMeterEvent& event : visibleMeter_) {
    if (event.kind != VisibleMeterEvent::Kind::Sample) events.push_back(event);
  }
  return events;
}

// Compares the path as written, without resolving it against the current directory.
bool FakePlatform::changeDirectory(const std::string& path) {
  if (missingDirectories.count(path) != 0) return false;
  directory = path;
  return true;
}

// --- Files -------------------------------------------------------------------

std::optional<std::string> FakePlatform::readFile(const std::string& name) {
  auto unreadable = unreadableFiles.find(name);
  if (unreadable != unreadableFiles.end()) {
    throw FatalError("cannot read " + name + ": " + unreadable->second);
  }
  auto found = files.find(name);
  if (found == files.end()) return std::nullopt;
  return found->second;
}

void FakePlatform::writeFile(const std::string& name,
                             const std::string& content) {
  if (writeFailure) throw FatalError(*writeFailure);
  files[name] = content;
  fileEvents.push_back("write " + name);
}

// The old file moves to the first free backup name, unreadable as it was;
// a write failure keeps everything where it is.
std::optional<std::string> FakePlatform::replaceKeepingOld(
    const std::string& name, const std::string& content) {
  // Tested before the maps change, since writeFile's own test would come after the backup was
  // made.
  if (writeFailure) throw FatalError(*writeFailure);
  std::string backup;
  // Tries "x.bak", then "x.bak.1", "x.bak.2" and so on, skipping names taken in either map.
  for (int n = 0;; ++n) {
    backup = name + ".bak" + (n == 0 ? std::string() : "." + std::to_string(n));
    if (files.count(backup) == 0 && unreadableFiles.count(backup) == 0) break;
  }
  if (auto old = files.find(name); old != files.end()) {
    files[backup] = old->second;
  }
  if (auto old = unreadableFiles.find(name); old != unreadableFiles.end()) {
    unreadableFiles[backup] = old->second;
    // Without this the new content could not be read, as readFile looks in this map first.
    unreadableFiles.erase(old);
  }
  fileEvents.push_back("keep " + name + " as " + backup);
  writeFile(name, content);
  return backup;
}

void FakePlatform::withFileLocked(const std::string& name,
                                  const std::function<void()>& change) {
  if (beforeFileLock) beforeFileLock(*this, name);
  fileEvents.push_back("lock " + name);
  // The unlock is logged even when change throws, and the exception still reaches the caller.
  try {
    change();
  } catch (...) {
    fileEvents.push_back("unlock " + name);
    throw;
  }
  fileEvents.push_back("unlock " + name);
}

}  // namespace golf
