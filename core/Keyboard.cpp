#include "core/Keyboard.h"

#include <algorithm>

#include "core/ConsoleScreen.h"
#include "core/Keys.h"

namespace golf {

Keyboard::Keyboard(Platform& platform) : platform_(platform) {}

void Keyboard::drainPlatform() {
  while (auto key = platform_.pollKey()) {
    buffer_.push_back(std::move(*key));
  }
}

void Keyboard::stepBoundary() {
  drainPlatform();
  if (!armed_ || !question_) return;
  // Only a key that came after the arming can be the leave key.
  const auto afterArming =
      buffer_.begin() + static_cast<std::ptrdiff_t>(beforeArming_);
  auto f10 = std::find_if(afterArming, buffer_.end(), [](const KeyEvent& k) {
    return k.text == keys::F10;
  });
  if (f10 == buffer_.end()) return;
  buffer_.erase(f10);
  armed_ = false;
  // The question draws where it likes; the interrupted step must find its
  // cursors where it left them. When the question ends the program instead
  // (it throws), nothing is given back.
  ConsoleScreen::Cursors saved;
  if (screen_ != nullptr) saved = screen_->cursors();
  const bool inMeter = meterRunning_;
  ++interruptions_;
  {
    std::optional<ConsoleScreen::DrawnAs> text;
    if (screen_ != nullptr) text.emplace(*screen_, ConsoleScreen::Cells::Text);
    question_();
  }
  ++interruptions_;
  if (screen_ != nullptr) screen_->restoreCursors(saved);
  // The question was said; the meter it broke into goes on in silence.
  if (inMeter) tellWanted(InputWanted{InputKind::Meter, {}});
}

void Keyboard::tellWanted(const InputWanted& wanted) {
  meterRunning_ = wanted.kind == InputKind::Meter;
  if (!meterRunning_ && screen_ != nullptr) {
    std::vector<std::string> lines = screen_->takeSpokenLines();
    if (!lines.empty()) {
      platform_.speak(Utterance{SpeechKind::Screen, std::move(lines)});
    }
  }
  platform_.inputWanted(wanted);
}

KeyEvent Keyboard::takeFront() {
  KeyEvent key = std::move(buffer_.front());
  buffer_.pop_front();
  if (beforeArming_ > 0) --beforeArming_;
  return key;
}

std::optional<std::string> Keyboard::readPending() {
  auto key = readPendingEvent();
  if (!key) return std::nullopt;
  return std::move(key->text);
}

std::optional<KeyEvent> Keyboard::readPendingEvent() {
  stepBoundary();
  if (buffer_.empty()) return std::nullopt;
  return takeFront();
}

bool Keyboard::keyPending() {
  stepBoundary();
  return !buffer_.empty();
}

std::string Keyboard::readKey() {
  // Said once a wait, and again after a leave question, which said what
  // it waited for.
  std::optional<std::uint64_t> toldAfter;
  for (;;) {
    stepBoundary();
    if (!buffer_.empty()) return std::move(takeFront().text);
    if (toldAfter != interruptions_) {
      tellWanted(wanted_);
      toldAfter = interruptions_;
    }
    platform_.waitForKey(std::nullopt);
  }
}

void Keyboard::waitUntil(TimePoint deadline) {
  if (!meterRunning_ && screen_ != nullptr) screen_->keepShownLines();
  for (;;) {
    stepBoundary();
    if (platform_.now() >= deadline) return;
    // The platform's own queue is empty now, so this blocks until the
    // deadline or the next key, whichever comes first.
    platform_.waitForKey(deadline);
  }
}

bool Keyboard::buttonLatch() {
  stepBoundary();
  return platform_.buttonLatch();
}

void Keyboard::armLeaveKey(std::function<void()> question) {
  question_ = std::move(question);
  // Whatever was typed before this moment is an ordinary key, also what is
  // still on its way in the terminal's queues: fetch it all now.
  drainPlatform();
  beforeArming_ = buffer_.size();
  armed_ = true;
}

void Keyboard::disarmLeaveKey() { armed_ = false; }

void Keyboard::rearmLeaveKey() {
  if (question_) armed_ = true;
}

WaitingFor::WaitingFor(Keyboard& keyboard, InputWanted wanted)
    : keyboard_(keyboard), before_(std::move(keyboard.wanted_)) {
  keyboard_.wanted_ = std::move(wanted);
}

WaitingFor::~WaitingFor() { keyboard_.wanted_ = std::move(before_); }

InputWanted oneOfKeys(std::vector<std::string> keys) {
  return InputWanted{InputKind::OneOfKeys, std::move(keys)};
}

InputWanted digitsBetween(char first, char last) {
  std::vector<std::string> keys;
  for (char digit = first; digit <= last; ++digit) keys.emplace_back(1, digit);
  return oneOfKeys(std::move(keys));
}

InputWanted anyKeyOr(std::vector<std::string> keys) {
  return InputWanted{InputKind::AnyKey, std::move(keys)};
}

}  // namespace golf
