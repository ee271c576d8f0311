// The keyboard as the game sees it: a buffer of keys (their texts and the
// instants they arrived) fed from the platform, and the leave-key watch that is
// taken between any two steps.
//
// Every elementary step of a program (a screen write, a key poll, one note,
// one tick of a pause) begins with stepBoundary(). It moves whatever the
// platform has pending into the buffer, in order, and when the watch is
// armed and an F10 is among those keys it takes that F10 out and runs the
// program's leave question right there. When the question returns (the
// player stays), the interrupted step goes on as if nothing had happened;
// the display and screen-path cursors are put back where they were.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace golf {

class ConsoleScreen;

class Keyboard {
 public:
  explicit Keyboard(Platform& platform);

  // The screen whose cursors the leave question must give back.
  void attachScreen(ConsoleScreen& screen) { screen_ = &screen; }

  void stepBoundary();

  // Reads one pending key without waiting (consumed), or nothing.
  std::optional<std::string> readPending();
  // The same, with the instant the key arrived.
  std::optional<KeyEvent> readPendingEvent();
  bool keyPending();
  // Waits (blocking, no busy loop) until a key arrives and consumes it.
  std::string readKey();
  // What the waits are for: any key, unless a prompt says otherwise with a
  // WaitingFor. Told to the platform each time readKey begins to wait
  // (again after the leave question), so that a page can offer the keys.
  const InputWanted& wanted() const { return wanted_; }
  // Tells the platform now (a meter as it begins). A wait for an answer
  // first says what the screen wrote since the last wait; a meter says
  // nothing, and what was written before or during it is said at the next
  // wait.
  void tellWanted(const InputWanted& wanted);
  // The meter that began with tellWanted has stopped.
  void meterEnded() { meterRunning_ = false; }
  // Waits until `deadline`, taking the leave key on the way; keys typed
  // meanwhile stay pending. What the screen shows as the pause begins is
  // kept to be said at the next wait.
  void waitUntil(TimePoint deadline);

  // Joystick button A: pressed since the last reading (clears the latch).
  bool buttonLatch();

  // The leave-key watch. `question` runs with the watch disarmed; it
  // re-arms it itself when the player stays, or does not return.
  void armLeaveKey(std::function<void()> question);
  void disarmLeaveKey();
  void rearmLeaveKey();
  bool leaveKeyArmed() const { return armed_; }
  // How many times the leave question has run: what was heard before it
  // has nothing to do with a key pressed after it.
  std::uint64_t interruptions() const { return interruptions_; }

 private:
  friend class WaitingFor;
  void drainPlatform();
  KeyEvent takeFront();

  Platform& platform_;
  ConsoleScreen* screen_ = nullptr;
  std::deque<KeyEvent> buffer_;
  InputWanted wanted_;
  std::function<void()> question_;
  bool armed_ = false;
  std::uint64_t interruptions_ = 0;
  // From a meter's first cue to its stop: nothing is said meanwhile.
  bool meterRunning_ = false;
  // How many keys at the front of the buffer came before the arming.
  std::size_t beforeArming_ = 0;
};

// While it lives, the keyboard's waits are for `wanted`; then for what they
// were for before (a question asked inside another gives it back).
class WaitingFor {
 public:
  WaitingFor(Keyboard& keyboard, InputWanted wanted);
  ~WaitingFor();
  WaitingFor(const WaitingFor&) = delete;
  WaitingFor& operator=(const WaitingFor&) = delete;

 private:
  Keyboard& keyboard_;
  InputWanted before_;
};

// An answer from these key texts.
InputWanted oneOfKeys(std::vector<std::string> keys);
// An answer from the digits `first` to `last`.
InputWanted digitsBetween(char first, char last);
// Any key, and these keys mean something of their own.
InputWanted anyKeyOr(std::vector<std::string> keys);
inline InputWanted typedText() { return InputWanted{InputKind::Text, {}}; }

}  // namespace golf
