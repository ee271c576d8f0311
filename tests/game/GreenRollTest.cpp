// The rolling ball on the putting strip, cell by cell: the three cells
// blanked where it lay, each step of the roll (the cell left blanked, the
// next one drawn), the drop into the hole, the flag drawn from the bottom
// up, and the pause after the roll.
#include <gtest/gtest.h>

#include <vector>

#include "core/Core.h"
#include "core/PuttingStrip.h"
#include "platform/fake/FakePlatform.h"

namespace golf::kavrin::testing {
namespace {

constexpr std::uint8_t ball = 2;
constexpr std::uint8_t block = 219;
constexpr std::uint8_t shade = 178;

struct Write {
  int row;
  int column;
  std::uint8_t character;
  bool operator==(const Write&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Write& w) {
  return out << "(" << w.row << "," << w.column << ","
             << static_cast<int>(w.character) << ")";
}

// Every cell written, in order.
class LoggingPlatform : public FakePlatform {
 public:
  void putCell(int row, int column, Cell cell) override {
    writes.push_back({row, column, cell.character});
    FakePlatform::putCell(row, column, cell);
  }
  std::vector<Write> writes;
};

class RollTest : public ::testing::Test {
 protected:
  // Rolls a ball `feet` from the hole on `side`, last drawn at `column`.
  bool roll(float feet, float side, float column, float strength = 0) {
    pinDistance = feet;
    ballSide = side;
    ballColumn = column;
    platform.writes.clear();
    return rollBall(core, {pinDistance, ballSide, ballColumn, strokes},
                    strength);
  }
  // The writes of the flag, bottom up.
  static std::vector<Write> flag() {
    std::vector<Write> writes;
    for (int row = 22; row >= 17; --row) {
      writes.push_back({row, 40, block});
      if (row <= 18) {
        for (int column = 41; column <= 44; ++column) {
          writes.push_back({row, column, shade});
        }
      }
    }
    return writes;
  }
  static std::vector<Write> blanks(int row, int from, int to) {
    std::vector<Write> writes;
    for (int column = from; column <= to; ++column) {
      writes.push_back({row, column, ' '});
    }
    return writes;
  }
  static void append(std::vector<Write>& to, const std::vector<Write>& more) {
    // GCC 12, optimising, takes the copy into the grown vector for a write
    // into a region of size 0: a false alarm of that release (later ones
    // see the new capacity), silenced here alone.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    to.insert(to.end(), more.begin(), more.end());
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
  }

  LoggingPlatform platform;
  Core core{platform};
  float pinDistance = 0;
  float ballSide = 1;
  float ballColumn = 2;
  float strokes = 0;
};

TEST_F(RollTest, TheBallRollsRightStepByStepAndTheFlagIsDrawnBottomUp) {
  EXPECT_FALSE(roll(35, 1, 2));  // to column 5
  std::vector<Write> expected = blanks(22, 1, 3);
  for (int column = 2; column < 5; ++column) {
    expected.push_back({22, column, ' '});
    expected.push_back({22, column + 1, ball});
  }
  append(expected, flag());
  EXPECT_EQ(platform.writes, expected);
  EXPECT_EQ(ballColumn, 5);
  EXPECT_EQ(pinDistance, 35);
  EXPECT_EQ(strokes, 1);
}

TEST_F(RollTest, ABallThatRunsPastRollsOnAndTurnsItsSide) {
  // 5 feet right of the hole, putted 8 feet: 3 feet past, left of it.
  EXPECT_FALSE(roll(5 - 8, -1, 45));
  std::vector<Write> expected = blanks(22, 44, 46);
  for (int column = 45; column > 37; --column) {
    expected.push_back({22, column, ' '});
    expected.push_back({22, column - 1, ball});
  }
  append(expected, flag());
  EXPECT_EQ(platform.writes, expected);
  EXPECT_EQ(ballColumn, 37);
  EXPECT_EQ(ballSide, 1);
  EXPECT_EQ(pinDistance, 3);
}

TEST_F(RollTest, ABallThatStaysPutIsDrawnWhereItLies) {
  EXPECT_FALSE(roll(30, 1, 10));
  std::vector<Write> expected = blanks(22, 9, 11);
  expected.push_back({22, 10, ball});
  append(expected, flag());
  EXPECT_EQ(platform.writes, expected);
}

TEST_F(RollTest, ABallThatDropsClearsTheRowAndLiesInTheHole) {
  EXPECT_TRUE(roll(-1.4f, 1, 30, 4));
  std::vector<Write> expected = blanks(22, 29, 31);
  for (int column = 30; column < 40; ++column) {
    expected.push_back({22, column, ' '});
    expected.push_back({22, column + 1, ball});
  }
  append(expected, blanks(22, 1, 39));
  append(expected, blanks(22, 41, 79));
  expected.push_back({23, 40, ball});
  append(expected, flag());
  EXPECT_EQ(platform.writes, expected);
  EXPECT_EQ(pinDistance, 0);
  EXPECT_EQ(ballColumn, 40);
}

TEST_F(RollTest, TheRollEndsWithAPauseOfAQuarterOfThePuttsStrength) {
  const double before = platform.seconds();
  roll(20, 1, 2, 6);
  const double paused = platform.seconds() - before;
  EXPECT_GE(paused, 1.5);
  EXPECT_LT(paused, 1.7);
}

}  // namespace
}  // namespace golf::kavrin::testing
