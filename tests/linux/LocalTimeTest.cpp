// The time of day and the date the programs show and play by: the real-time
// clock's, in the zone TZ names, whichever it is. Each reading is held
// between two readings of the clock taken around it, so that nothing here
// depends on how fast the machine is or on the hour the test runs at.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/LinuxPlatform.h"

namespace golf {
namespace {

struct Zone {
  const char* name;
  const char* tz;
  long eastOfUtcSeconds;
};

class LocalTimeIn : public ::testing::TestWithParam<Zone> {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", GetParam().tz, 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Seconds since the zone's midnight, and its date, at a reading of the
// clock: the zone's offset added to the clock's count of seconds.
double secondsOfDay(const timespec& at, long offset) {
  const long long local = static_cast<long long>(at.tv_sec) + offset;
  return static_cast<double>(local % 86400) +
         static_cast<double>(at.tv_nsec) / 1e9;
}

CalendarDate dateOf(const timespec& at, long offset) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_seconds(seconds(at.tv_sec + offset)));
  const year_month_day date(day);
  return CalendarDate{static_cast<int>(date.year()),
                      static_cast<int>(static_cast<unsigned>(date.month())),
                      static_cast<int>(static_cast<unsigned>(date.day()))};
}

TEST_P(LocalTimeIn, TheTimeOfDayAndTheDateAreTheZones) {
  LinuxPlatformOptions options;
  options.terminal = false;
  options.audio = false;
  LinuxPlatform platform(options);
  const long offset = GetParam().eastOfUtcSeconds;
  // Tried again should midnight pass between the readings.
  for (int attempt = 0; attempt < 3; ++attempt) {
    timespec before{}, after{};
    clock_gettime(CLOCK_REALTIME, &before);
    const double seconds = platform.secondsSinceMidnight();
    const CalendarDate date = platform.today();
    clock_gettime(CLOCK_REALTIME, &after);
    const double from = secondsOfDay(before, offset);
    const double to = secondsOfDay(after, offset);
    if (to < from) continue;
    EXPECT_GE(seconds, from - 1e-6);
    EXPECT_LE(seconds, to + 1e-6);
    const CalendarDate expected = dateOf(before, offset);
    EXPECT_EQ(date.year, expected.year);
    EXPECT_EQ(date.month, expected.month);
    EXPECT_EQ(date.day, expected.day);
    return;
  }
  FAIL() << "midnight passed at every try";
}

// Zones half an hour apart, so that the minutes and the hours of the day
// differ from one to the next whatever the time.
INSTANTIATE_TEST_SUITE_P(
    LocalTime, LocalTimeIn,
    ::testing::Values(Zone{"Utc", "UTC0", 0},
                      Zone{"FiveAndAHalfHoursEast", "XST-5:30", 19800},
                      Zone{"ThreeHoursWest", "XBT3", -10800},
                      Zone{"TwelveAndThreeQuartersEast", "XCT-12:45", 45900}),
    [](const ::testing::TestParamInfo<Zone>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace golf
