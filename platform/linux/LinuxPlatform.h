// golf::Platform on a Linux machine: the user's terminal, the audio
// device, the joystick, the POSIX shell and the working directory.
//
// Without a terminal (for benchmarks and tests of the other parts) the
// cells are still kept and read back, but there are no keys: a key wait
// with a deadline sleeps until it, one without a deadline is an error.
#pragma once

#include <memory>
#include <string>

#include "platform/CellGrid.h"
#include "platform/Platform.h"

namespace golf {

class Terminal;
class Speaker;
class Joystick;
class MeterLine;
class SpeechOutput;

struct LinuxPlatformOptions {
  bool terminal = true;
  bool audio = true;
  // The POSIX shell that runs the game's command lines.
  std::string interpreter = "/bin/sh";
  // The visible meter, for players who cannot hear the notes.
  bool showMeter = false;
  // The game's words said through the speech server, for players who
  // cannot see the screen; `client` names the program to the server.
  bool speak = false;
  std::string speechClient = "kavrin";
};

class LinuxPlatform : public Platform {
 public:
  // Throws FatalError when the terminal cannot be used.
  explicit LinuxPlatform(const LinuxPlatformOptions& options = {});
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Gives the terminal back as the user had it.
  void finish();
  // Whether tones are heard (false: silent, same timing).
  bool audible() const;
  // How late the latest sound written to the audio output will be heard,
  // as the output reported it; nothing without one.
  std::optional<TimePoint> outputLatency() const;

  void putCell(int row, int column, Cell cell) override;
  Cell cellAt(int row, int column) const override;
  void scrollUp(std::uint8_t attribute) override;
  void placeCursor(int row, int column) override;
  void showCursor(bool visible) override;
  std::optional<CursorPosition> visibleCursor() const override;

  std::optional<KeyEvent> pollKey() override;
  void waitForKey(std::optional<TimePoint> deadline) override;
  // A terminal has no keys of its own to offer; a meter about to sound
  // cancels what is being said.
  void inputWanted(const InputWanted& wanted) override;
  // Said through the speech server when asked for.
  void speak(const Utterance& utterance) override;
  bool buttonLatch() override;
  void startTone(int frequencyHz, int counts, TimePoint endsAt) override;
  TimePoint audibleTime(TimePoint played) const override;
  void meterNote(MeterLadder ladder, int note, TimePoint audibleAt) override;
  void meterStopped() override;
  void samplePlaying(const std::string& name) override;

  TimePoint now() const override;
  double secondsSinceMidnight() const override;
  CalendarDate today() const override;

  void runCommand(const std::string& line, CommandMode mode) override;
  std::optional<std::size_t> longestCommand() const override {
    return longestCommandLine;
  }
  std::string currentDirectory() const override;
  bool changeDirectory(const std::string& path) override;

  std::optional<std::string> readFile(const std::string& name) override;
  void writeFile(const std::string& name, const std::string& content) override;
  std::optional<std::string> replaceKeepingOld(
      const std::string& name, const std::string& content) override;
  std::string keepBackup(const std::string& name,
                         const std::string& content) override;
  void withFileLocked(const std::string& name,
                      const std::function<void()>& change) override;
  void removeStaleTemporaries(const std::vector<std::string>& names) override;

 private:
  void clearScreen();
  void showMeterNow();
  void runShell(const std::string& prompt, CommandMode mode);
  void runInterpreter(const std::string& text, CommandMode mode,
                      bool discardOutput);

  LinuxPlatformOptions options_;
  CellGrid grid_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<Joystick> joystick_;
  std::unique_ptr<MeterLine> meter_;      // only when it is to be shown
  std::unique_ptr<SpeechOutput> speech_;  // only when asked for
};

}  // namespace golf
