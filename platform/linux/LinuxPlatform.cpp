/*
 * Connects the game's platform calls to the terminal, the audio, the joystick, child processes and
 * the file functions. Cells are kept in grid_ even without a terminal. speaker_ and joystick_
 * exist from construction on, while terminal_, meter_ and speech_ may be null; a meter_ implies a
 * terminal_, so code that has checked meter_ uses terminal_ unchecked. Meter events are put on a
 * schedule and shown at once or by the key wait. A command line is parsed, then carried out in the
 * process or given to a shell while the audio is released.
 */
#include "platform/linux/LinuxPlatform.h"

#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/audio/Speaker.h"
#include "platform/linux/clock/MonotonicClock.h"
#include "platform/linux/files/FileLock.h"
#include "platform/linux/files/Files.h"
#include "platform/linux/joystick/Joystick.h"
#include "platform/linux/processes/ChildProcess.h"
#include "platform/linux/processes/CommandLine.h"
#include "platform/linux/shell/EmulatedScreen.h"
#include "platform/linux/shell/PtyShell.h"
#include "platform/linux/speech/SpeechOutput.h"
#include "platform/linux/terminal/MeterLine.h"
#include "platform/linux/terminal/Terminal.h"

namespace golf {
namespace {

// Key waits end on note deadlines; the kernel's default slack of 50 us
// would be added to every one of them.
constexpr unsigned long timerSlackNs = 1000;

// Rows and columns count from 1, and both ends are included.
bool inScreen(int row, int column) {
  return row >= 1 && row <= screenRows && column >= 1 &&
         column <= screenColumns;
}

// Hands out the clock reading behind the result when asked, so that a caller needing the fraction
// of a second does not read the clock twice and straddle a second.
std::tm localNow(timespec* realtime = nullptr) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (realtime != nullptr) *realtime = now;
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return local;
}

// A child on the game's screen is told the terminal it is on.
std::vector<std::string> screenEnvironment(std::vector<std::string> extra) {
  // These reach the child as the `extra` of childEnvironment, so they replace the TERM, COLUMNS
  // and LINES of the user's own terminal.
  extra.push_back(std::string("TERM=") + EmulatedScreen::childTerm);
  extra.push_back("COLUMNS=" + std::to_string(screenColumns));
  extra.push_back("LINES=" + std::to_string(screenRows));
  return extra;
}

// Restarts the audio once the child is done with the device.
class AudioReleased {
 public:
  // Tied to a scope so that the audio resumes on every way out of it, a thrown FatalError
  // included. A null speaker makes both ends do nothing.
  explicit AudioReleased(Speaker* speaker) : speaker_(speaker) {
    if (speaker_ != nullptr) speaker_->release();
  }
  ~AudioReleased() {
    if (speaker_ != nullptr) speaker_->resume();
  }
  AudioReleased(const AudioReleased&) = delete;
  AudioReleased& operator=(const AudioReleased&) = delete;

 private:
  Speaker* speaker_;
};

}  // namespace

// The terminal is opened first, so when it cannot be used the FatalError leaves before the audio
// or joystick is set up.
LinuxPlatform::LinuxPlatform(const LinuxPlatformOptions& options)
    : options_(options) {
  // The slack belongs to the calling thread and is inherited by threads it starts later.
  prctl(PR_SET_TIMERSLACK, timerSlackNs, 0, 0, 0);
  if (options_.terminal) {
    std::string error;
    terminal_ = Terminal::open(grid_, &error);
    if (!terminal_) throw FatalError(error);
  }
  speaker_ = std::make_unique<Speaker>(options_.audio);
  joystick_ = std::make_unique<Joystick>();
  // The meter is made only with a terminal to draw on; the meter methods and waitForKey rely on
  // this.
  if (options_.showMeter && terminal_) {
    // A terminal without room for it is asked for the row below the game.
    terminal_->wantRoomForMeter();
    meter_ = std::make_unique<MeterLine>();
    // The callback reaches meter_ through `this`, so meter_ is set before it is installed.
    terminal_->drawOutside = [this] { meter_->draw(now()); };
  }
  if (options_.speak) {
    speech_ = std::make_unique<SpeechOutput>(options_.speechClient);
  }
}

// runOnLinux has normally called finish() already, so closing the terminal must bear being done
// twice.
LinuxPlatform::~LinuxPlatform() { finish(); }

void LinuxPlatform::finish() {
  // The game's screen is left for the user's own on the way out, so there
  // is nothing more to draw (and a too small terminal must not hold the
  // program up).
  if (terminal_) terminal_->close();
}

bool LinuxPlatform::audible() const { return speaker_->audible(); }

std::optional<TimePoint> LinuxPlatform::outputLatency() const {
  return speaker_->latestDelay();
}

TimePoint LinuxPlatform::audibleTime(TimePoint played) const {
  return speaker_->audibleTime(played);
}

void LinuxPlatform::putCell(int row, int column, Cell cell) {
  // A cell outside the screen is dropped without an error; reading one back gives a default Cell.
  if (inScreen(row, column)) grid_.at(row, column) = cell;
}

Cell LinuxPlatform::cellAt(int row, int column) const {
  return inScreen(row, column) ? grid_.at(row, column) : Cell{};
}

void LinuxPlatform::scrollUp(std::uint8_t attribute) {
  grid_.scrollUp(attribute);
}

void LinuxPlatform::placeCursor(int row, int column) {
  if (terminal_ && inScreen(row, column)) terminal_->placeCursor(row, column);
}

void LinuxPlatform::showCursor(bool visible) {
  if (terminal_) terminal_->showCursor(visible);
}

std::optional<CursorPosition> LinuxPlatform::visibleCursor() const {
  if (!terminal_) return std::nullopt;
  return CursorPosition{terminal_->cursorRow(), terminal_->cursorColumn()};
}

std::optional<KeyEvent> LinuxPlatform::pollKey() {
  if (!terminal_) return std::nullopt;
  return terminal_->pollKey();
}

// With a meter the wait is cut into pieces. For a deadline at 500 ms and meter changes at 200 and
// 400 it waits to 200, draws, waits to 400, draws, and then waits to 500. Without a terminal it
// merely sleeps until the deadline.
void LinuxPlatform::waitForKey(std::optional<TimePoint> deadline) {
  // The wait also wakes when the visible meter is to change.
  while (meter_) {
    std::optional<TimePoint> change = meter_->nextChange(now());
    // No change before the deadline: the plain wait below is enough. A change exactly at the
    // deadline counts as too late.
    if (!change || (deadline && *deadline <= *change)) break;
    terminal_->waitForKey(change);
    // A key ends the wait at once; otherwise the time of the change has come and the meter is
    // drawn.
    if (terminal_->keyPending()) return;
    // When this gives false the meter stops waking the wait, which goes on below with the caller's
    // deadline.
    if (!terminal_->refreshOutside()) break;
  }
  if (terminal_) {
    terminal_->waitForKey(deadline);
    return;
  }
  // With neither keys nor a deadline the wait would have no end.
  if (!deadline) throw FatalError("there is no keyboard to wait for");
  sleepUntil(*deadline);
}

void LinuxPlatform::inputWanted(const InputWanted& wanted) {
  // Told as the meter begins, before its first cue: no word may sound over
  // its notes.
  if (speech_ && wanted.kind == InputKind::Meter) speech_->cancel();
}

void LinuxPlatform::speak(const Utterance& utterance) {
  // The check for no lines also protects front() below, which needs at least one.
  if (!speech_ || utterance.lines.empty()) return;
  // For kinds other than Screen only the first line is said, by way of sayCharacter.
  if (utterance.kind != SpeechKind::Screen) {
    speech_->sayCharacter(utterance.lines.front());
    return;
  }
  std::string text;
  for (const std::string& line : utterance.lines) {
    // The newline goes between lines, and leading empty lines add none: "", "Hole 1", "Par 4"
    // becomes "Hole 1\nPar 4".
    if (!text.empty()) text += '\n';
    text += line;
  }
  speech_->say(std::move(text));
}

bool LinuxPlatform::buttonLatch() { return joystick_->latch(); }

void LinuxPlatform::startTone(int frequencyHz, int, TimePoint endsAt) {
  // The length comes from endsAt alone; the count in the second parameter is not used.
  speaker_->start(frequencyHz, now(), endsAt);
}

void LinuxPlatform::meterNote(MeterLadder ladder, int note,
                              TimePoint audibleAt) {
  if (!meter_) return;
  meter_->schedule().note(ladder, note, audibleAt);
  showMeterNow();
}

void LinuxPlatform::meterStopped() {
  if (!meter_) return;
  meter_->schedule().stopped();
  showMeterNow();
}

void LinuxPlatform::samplePlaying(const std::string& name) {
  if (!meter_) return;
  meter_->schedule().sample(name);
  showMeterNow();
}

// What is already due is shown at once; what is heard later, by the key
// wait that wakes for it.
void LinuxPlatform::showMeterNow() { terminal_->refreshOutside(); }

TimePoint LinuxPlatform::now() const { return monotonicNow(); }

double LinuxPlatform::secondsSinceMidnight() const {
  timespec realtime{};
  std::tm local = localNow(&realtime);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(realtime.tv_nsec) / 1e9;
}

CalendarDate LinuxPlatform::today() const {
  std::tm local = localNow();
  // tm_year counts from 1900 and tm_mon from 0: March 2024 is stored as 124 and 2.
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The grid is cleared with or without a terminal; the cursor and the redraw need one.
void LinuxPlatform::clearScreen() {
  grid_.fill(0x07);
  if (terminal_) {
    terminal_->placeCursor(1, 1);
    terminal_->redrawAll();
  }
}

// Changing the directory and clearing the screen happen in the game itself: a child's chdir would
// end with the child and leave the game where it was.
void LinuxPlatform::runCommand(const std::string& line, CommandMode mode) {
  command_line::Parsed parsed = command_line::parse(line);
  switch (parsed.kind) {
    case command_line::Kind::ClearScreen:
      clearScreen();
      return;
    case command_line::Kind::Drive:
      // A drive line is accepted and has no effect.
      return;
    case command_line::Kind::ChangeDirectory:
      // As at the interpreter's prompt: a directory that cannot be entered
      // leaves the current one.
      if (!parsed.text.empty()) changeDirectory(parsed.text);
      return;
    case command_line::Kind::Shell:
      runShell(parsed.text, mode);
      return;
    case command_line::Kind::Run:
      runInterpreter(parsed.text, mode, parsed.discardOutput);
      return;
  }
}

// Runs the text with the interpreter's -c, on the game's screen when there is a terminal and the
// mode is not Background, otherwise through runChild. Only a failure to start throws; the
// command's own exit status is not looked at.
void LinuxPlatform::runInterpreter(const std::string& text, CommandMode mode,
                                   bool discardOutput) {
  ChildCommand child;
  child.program = options_.interpreter;
  child.arguments = {options_.interpreter, "-c", text};
  child.environment = childEnvironment({});
  child.background = mode == CommandMode::Background;
  child.discardOutput = discardOutput;

  // runChild returns after the child has ended, even a background one, so the device stays free
  // for as long as the child runs.
  AudioReleased audio(speaker_.get());
  int error = 0;
  if (terminal_ && !child.background) {
    // On the game's own screen, like the shell.
    std::string line = discardOutput ? "exec >/dev/null 2>&1\n" + text : text;
    // The pseudo terminal route has no discard flag of its own here, so the line itself begins
    // with an exec that sends the shell's output to /dev/null before the text runs.
    PtyCommand command{options_.interpreter,
                       {options_.interpreter, "-c", line},
                       childEnvironment(screenEnvironment({}))};
    error = runOnPseudoTerminal(command, *terminal_, grid_);
  } else {
    // What was drawn before a sample plays is on the screen while it plays.
    if (terminal_) terminal_->refresh();
    error = runChild(child);
  }
  if (error != 0) {
    throw FatalError("cannot start the command interpreter " +
                     options_.interpreter + ": " + std::strerror(error));
  }
}

// Tries the user's shell, then the interpreter, and throws only when neither starts.
void LinuxPlatform::runShell(const std::string& prompt, CommandMode mode) {
  const char* userShell = std::getenv("SHELL");
  std::string shell = options_.interpreter;
  // An unset, empty or non-executable SHELL leaves the interpreter as the only candidate.
  if (userShell != nullptr && *userShell != '\0' &&
      access(userShell, X_OK) == 0) {
    shell = userShell;
  }

  AudioReleased audio(speaker_.get());
  // On a terminal the shell runs on the game's own screen.
  bool onScreen = terminal_ && mode == CommandMode::Interactive;
  // A shell that will not start falls back to the POSIX one.
  std::vector<std::string> candidates{shell};
  // The same program is not tried twice.
  if (shell != options_.interpreter) candidates.push_back(options_.interpreter);
  int error = 0;
  std::string failed;
  for (const std::string& candidate : candidates) {
    // Arguments and environment are worked out anew for each candidate, since they depend on which
    // shell it is.
    command_line::ShellStart start =
        command_line::shellStart(candidate, prompt);
    if (onScreen) {
      PtyCommand command{
          candidate, start.arguments,
          childEnvironment(screenEnvironment(start.environment))};
      error = runOnPseudoTerminal(command, *terminal_, grid_);
    } else {
      ChildCommand child;
      child.program = candidate;
      child.arguments = start.arguments;
      child.environment = childEnvironment(start.environment);
      child.background = mode == CommandMode::Background;
      error = runChild(child);
    }
    // Zero means that the shell started, so a shell that ends with a failure status does not bring
    // on the fallback.
    if (error == 0) break;
    // After the loop this names the last candidate tried, the one `error` belongs to.
    failed = candidate;
  }
  if (error != 0) {
    throw FatalError("cannot start the command interpreter " + failed + ": " +
                     std::strerror(error));
  }
}

// The buffer doubles from 256 to 512, 1024 and so on while getcwd says ERANGE; other errors, such
// as a removed directory, give an empty string.
std::string LinuxPlatform::currentDirectory() const {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the string at getcwd's terminating zero, so that size() is the length of the path.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

bool LinuxPlatform::changeDirectory(const std::string& path) {
  // This moves the whole process: relative file names are resolved from the new directory
  // afterwards, and children start in it.
  return chdir(path.c_str()) == 0;
}

std::optional<std::string> LinuxPlatform::readFile(const std::string& name) {
  // How much may be read depends on the file's name.
  return files::readWhole(name, files::readLimitFor(name));
}

void LinuxPlatform::writeFile(const std::string& name,
                              const std::string& content) {
  files::replaceWhole(name, content);
}

std::optional<std::string> LinuxPlatform::replaceKeepingOld(
    const std::string& name, const std::string& content) {
  return files::replaceKeepingOld(name, content);
}

std::string LinuxPlatform::keepBackup(const std::string& name,
                                      const std::string& content) {
  return files::keepBackup(name, content);
}

void LinuxPlatform::withFileLocked(const std::string& name,
                                   const std::function<void()>& change) {
  files::withLock(name, change);
}

void LinuxPlatform::removeStaleTemporaries(
    const std::vector<std::string>& names) {
  files::removeStaleTemporaries(names);
}

}  // namespace golf
