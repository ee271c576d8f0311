// The full-shot distance formula against the reference table, with the
// random draw swept over [0, 1).
#include <cmath>
#include <limits>

#include "core/ShotDistance.h"
#include "core/SwingMeter.h"
#include "gtest/gtest.h"

namespace golf {
namespace {

TEST(ShotDistance, ReferenceTableAtFullPower) {
  struct Row {
    const char* club;
    float clubValue;
    int ranges[3][2];  // handicap 0, 15, 30: smallest and largest
  };
  const Row table[] = {
      {"1 wood", 1, {{291, 311}, {255, 275}, {220, 239}}},
      {"2 wood", 2, {{277, 297}, {243, 263}, {210, 229}}},
      {"3 wood", 3, {{263, 283}, {231, 251}, {200, 219}}},
      {"4 wood", 4, {{250, 269}, {220, 239}, {190, 209}}},
      {"1 iron", 5.5f, {{229, 249}, {202, 222}, {175, 194}}},
      {"5 iron", 9.5f, {{174, 194}, {154, 174}, {135, 154}}},
      {"9 iron", 13.5f, {{119, 139}, {107, 127}, {95, 114}}},
      {"pitching wedge", 15, {{98, 118}, {89, 109}, {80, 99}}},
  };
  const float handicaps[] = {0, 15, 30};
  // nextafter gives the largest float below 1, so the sweep reaches the top of the range without
  // the excluded 1. The 4 wood at handicap 0 flies 250 + 20 x draw yards: this draw gives
  // 269.9999988, whose whole part is 269, while a draw of 1, or the same sum rounded to float,
  // would give 270.
  const float lastDraw = std::nextafter(1.0f, 0.0f);
  for (const Row& row : table) {
    for (int h = 0; h < 3; ++h) {
      float smallest = 1e9f, largest = -1e9f;
      for (int i = 0; i <= 100000; ++i) {
        // The first draw is exactly 0 and the last is lastDraw, so both ends of the range are
        // reached; the steps between move the distance by 0.0002 yards.
        const float draw = i == 100000 ? lastDraw : i / 100000.0f;
        const float d = poweredDistance(
            fullShotDistance(handicaps[h], row.clubValue, draw), 1.0f);
        EXPECT_EQ(d, std::floor(d));
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
      }
      EXPECT_EQ(smallest, row.ranges[h][0]) << row.club << ", " << handicaps[h];
      EXPECT_EQ(largest, row.ranges[h][1]) << row.club << ", " << handicaps[h];
    }
  }
}

TEST(ShotDistance, PowerIsTakenAsStoredInSinglePrecision) {
  // 0.94 is stored as 0.93999999761...: 250 yards become 234, not 235.
  EXPECT_EQ(poweredDistance(250, *swingPowerFor(72)), 234);
  // In exact arithmetic this is 240; the stored power falls just short of 0.96, so the whole part
  // drops to 239.
  EXPECT_EQ(poweredDistance(250, 0.96f), 239);  // 0.95999997854...
  EXPECT_EQ(poweredDistance(277, 0.9f), 249);
  EXPECT_EQ(poweredDistance(311, 0.02f), 6);
}

TEST(ShotDistance, HandicapFractionsCount) {
  // 305 - 13.75 x c at handicap 0; at 29.5 the terms shrink.
  EXPECT_EQ(fullShotDistance(0, 1, 0), 291);
  // The fraction has to survive: a handicap cut to 29 would give 232.5 - 10.125 and so 222, and
  // one rounded up to 30 would give 220.
  EXPECT_EQ(fullShotDistance(29.5f, 1, 0), 221);   // 231.25 - 10.0625
  EXPECT_EQ(fullShotDistance(10, 15, 0.5f), 102);  // 280 - 187.5 + 10
}

}  // namespace
}  // namespace golf
