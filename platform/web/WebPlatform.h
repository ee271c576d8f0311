// The browser backend: the cells drawn as rows of text in the page, keys
// from keydown, tones and samples through Web Audio, the page's clock, and
// the files kept in the browser's storage. Blocking steps suspend the
// program and hand the browser its event loop back.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "platform/CellGrid.h"
#include "platform/Platform.h"

namespace golf {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  // A keydown the page has mapped; queued until the program reads it.
  void keyArrived(std::string text, TimePoint arrivedAt);
  // Brings the page's rows and cursor up to date with the cells.
  void flush();

  void putCell(int row, int column, Cell cell) override;
  Cell cellAt(int row, int column) const override;
  void scrollUp(std::uint8_t attribute) override;
  void placeCursor(int row, int column) override;
  void showCursor(bool visible) override;
  std::optional<CursorPosition> visibleCursor() const override;

  std::optional<KeyEvent> pollKey() override;
  void waitForKey(std::optional<TimePoint> deadline) override;
  // Passed to the page with the screen up to date and the rows written
  // since the last time (its keys and what it reads out follow it).
  void inputWanted(const InputWanted& wanted) override;
  // Handed to the page as it is, for its screen reader to say.
  void speak(const Utterance& utterance) override;
  bool buttonLatch() override;

  void startTone(int frequencyHz, int counts, TimePoint endsAt) override;
  TimePoint audibleTime(TimePoint played) const override;
  TimePoint toneLead() const override;

  void meterNote(MeterLadder ladder, int note, TimePoint audibleAt) override;
  void meterStopped() override;
  void samplePlaying(const std::string& name) override;

  TimePoint now() const override;
  double secondsSinceMidnight() const override;
  CalendarDate today() const override;

  void runCommand(const std::string& line, CommandMode mode) override;
  // No interpreter is started: a sound player's line is read by the page,
  // whatever its length.
  std::optional<std::size_t> longestCommand() const override {
    return std::nullopt;
  }
  std::string currentDirectory() const override;
  bool changeDirectory(const std::string& path) override;

  std::optional<std::string> readFile(const std::string& name) override;
  void writeFile(const std::string& name, const std::string& content) override;
  // Under the file's Web Lock, which every tab and worker of the site
  // takes for its changes: the program waits while another holds it.
  void withFileLocked(const std::string& name,
                      const std::function<void()>& change) override;

 private:
  void fill(std::uint8_t attribute);
  void writeShellNotice();

  CellGrid grid_;
  std::array<bool, screenRows> dirty_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  bool cursorDirty_ = true;
  std::deque<KeyEvent> keys_;
};

}  // namespace golf
