// Joystick button A as the game reads it, with a pipe standing in for the
// joystick device: a press sets the latch, reading clears it, the driver's
// opening state report and other buttons do not count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/joystick/Joystick.h"

namespace golf {
namespace {

class FakeJoystickDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/golf-js-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/js0";
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  // Opens the writing end once the joystick has opened the reading end.
  void openWriter() { writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK); }
  void send(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    js_event event{};
    event.type = type;
    event.number = number;
    event.value = value;
    ASSERT_EQ(write(writer_, &event, sizeof event),
              static_cast<ssize_t>(sizeof event));
  }

  std::string dir_, path_;
  int writer_ = -1;
};

TEST_F(FakeJoystickDevice, APressOfButtonALatchesUntilRead) {
  Joystick joystick(path_.c_str());
  openWriter();
  ASSERT_GE(writer_, 0);
  EXPECT_FALSE(joystick.latch());

  send(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1);  // held when the game started
  EXPECT_FALSE(joystick.latch());

  send(JS_EVENT_BUTTON, 0, 1);
  send(JS_EVENT_BUTTON, 0, 0);  // released again before the game looked
  EXPECT_TRUE(joystick.latch());
  EXPECT_FALSE(joystick.latch());

  send(JS_EVENT_BUTTON, 1, 1);  // button B
  send(JS_EVENT_AXIS, 0, 1);
  EXPECT_FALSE(joystick.latch());
}

TEST(Joystick, WithoutADeviceNeverReadsPressed) {
  Joystick joystick("/nonexistent/js0");
  EXPECT_FALSE(joystick.latch());
  EXPECT_FALSE(joystick.latch());
}

}  // namespace
}  // namespace golf
