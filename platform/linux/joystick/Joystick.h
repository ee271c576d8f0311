// Button 0 of the first joystick (/dev/input/js0) as a latch: set by a
// press, cleared by reading it. Without a joystick it never reads pressed;
// one plugged in later is found within a few seconds.
#pragma once

#include <chrono>

namespace golf {

class Joystick {
 public:
  explicit Joystick(const char* device = "/dev/input/js0");
  ~Joystick();
  Joystick(const Joystick&) = delete;
  Joystick& operator=(const Joystick&) = delete;

  bool latch();

 private:
  void tryOpen();

  const char* device_;
  int fd_ = -1;
  std::chrono::steady_clock::time_point lastTry_{};
};

}  // namespace golf
