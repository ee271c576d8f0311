/*
 * Polls button 0 without blocking: latch() drains the queued events and tells whether one was a
 * press. A device that is missing or stops reading is looked for again from within latch().
 */
#include "platform/linux/joystick/Joystick.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <cerrno>

namespace golf {
namespace {
constexpr auto retryInterval = std::chrono::seconds(2);
}

Joystick::Joystick(const char* device) : device_(device) { tryOpen(); }

Joystick::~Joystick() {
  if (fd_ >= 0) ::close(fd_);
}

void Joystick::tryOpen() {
  lastTry_ = std::chrono::steady_clock::now();
  fd_ = ::open(device_, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool Joystick::latch() {
  if (fd_ < 0) {
    // Limits reopening to one try in two seconds, however often latch() is called.
    if (std::chrono::steady_clock::now() - lastTry_ < retryInterval)
      return false;
    tryOpen();
    if (fd_ < 0) return false;
  }
  bool pressed = false;
  js_event event{};
  for (;;) {
    ssize_t n = ::read(fd_, &event, sizeof event);
    if (n == static_cast<ssize_t>(sizeof event)) {
      // The driver's opening report of the button state (JS_EVENT_INIT) is
      // not a press.
      if (event.type == JS_EVENT_BUTTON && event.number == 0 &&
          event.value == 1) {
        pressed = true;
      }
      // Reads on after a press until the queue is empty, so presses queued together count as one.
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // Unplugged or broken: look for it again later.
    ::close(fd_);
    fd_ = -1;
    // The retry interval runs from the loss, and a press read before it is still returned.
    lastTry_ = std::chrono::steady_clock::now();
    break;
  }
  return pressed;
}

}  // namespace golf
