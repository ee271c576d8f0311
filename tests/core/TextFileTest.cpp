/*
 * Checks line splitting and joining over plain strings, and a random generator whose draws follow
 * from the clock value that seeded it.
 */
#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/TextFile.h"
#include "platform/fake/FakePlatform.h"

namespace golf::test {
namespace {

TEST(TextFile, LinesEndedByCrLfOrLf) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"one\r\n", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"a\nb\r\n\r\nc\r\n", {"a", "b", "", "c"}},
      {"cr\rinside\r\n", {"cr\rinside"}},
  };
  for (const auto& [content, lines] : cases) {
    EXPECT_EQ(splitLines(content), lines) << content;
  }
  // Each line gets its own CR LF, the empty last one too, so splitting gives the same lines back.
  EXPECT_EQ(joinLines({" 72", " Ann", ""}), " 72\r\n Ann\r\n\r\n");
}

TEST(RandomNumbers, UniformBelowOneAndSeededFromTheClock) {
  FakePlatform platform;
  Random first, second;
  first.seedFromClock(platform);
  second.seedFromClock(platform);
  float sum = 0;
  for (int i = 0; i < 1000; ++i) {
    const float draw = first.next();
    ASSERT_GE(draw, 0.0f);
    ASSERT_LT(draw, 1.0f);
    EXPECT_EQ(draw, second.next());
    sum += draw;
  }
  EXPECT_NEAR(sum / 1000, 0.5f, 0.05f);
  // One step of the midnight offset must change the seed; the fresh platform below still has the
  // earlier value.
  platform.midnightOffset += 1;
  second.seedFromClock(platform);
  first.seedFromClock(FakePlatform{});
  EXPECT_NE(first.next(), second.next());
}

}  // namespace
}  // namespace golf::test
