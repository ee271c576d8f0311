// The rule for every formula: worked out exactly from its single-precision
// operands, only the stored result rounded; and the tangent of a shot's
// spread, the same everywhere and accurate over every angle a shot makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "core/Exact.h"
#include "core/PuttMeter.h"
#include "core/PuttingStrip.h"
#include "core/ShotDistance.h"
#include "support/NamedRows.h"

namespace golf {
namespace {

TEST(Exact, KeepsWhatSinglePrecisionWouldLose) {
  // 2.6 + 0.4 falls just short of 3.
  EXPECT_EQ(floorToFloat(Exact(2.6f) + 0.4f), 2);
  EXPECT_EQ(std::floor(2.6f + 0.4f), 3);  // the fault it avoids
  // 30 minus the smallest float is below 30, which a double cannot see.
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_LT(Exact(30) - tiny, Exact(30));
  EXPECT_EQ(floorToFloat(Exact(30) - tiny), 29);
  EXPECT_EQ(floorToFloat(Exact(30) + tiny), 30);
  EXPECT_EQ((Exact(tiny) * 1.1f - Exact(20) + 20).sign(), 1);
}

TEST(Exact, ComparesExactly) {
  const Exact a = Exact(2) + Exact(0x1p-100);
  EXPECT_TRUE(a == Exact(0x1p-100) + Exact(2));
  EXPECT_FALSE(a == Exact(2));
  EXPECT_FALSE(Exact(2) == Exact(-2));
  EXPECT_TRUE(Exact(0) == Exact(-0.0));
  EXPECT_TRUE(Exact(2) < a);
  EXPECT_TRUE(a > Exact(2));
  EXPECT_TRUE(Exact(2) <= a);
  EXPECT_TRUE(a <= a);
  EXPECT_FALSE(a <= Exact(2));
  EXPECT_TRUE(a >= a);
  EXPECT_FALSE(Exact(2) >= a);
}

TEST(Exact, RoundsTheStoredResultOnceHalvesToEven) {
  const float one = 1.0f;
  const float next = std::nextafter(one, 2.0f);
  const Exact half = Exact(0x1p-24f);  // half a unit above 1
  EXPECT_EQ(roundToFloat(Exact(one) + half), one);
  EXPECT_EQ(roundToFloat(Exact(next) + half), std::nextafter(next, 2.0f));
  EXPECT_EQ(roundToFloat(Exact(one) + half + Exact(0x1p-80)), next);
  EXPECT_EQ(roundToFloat(Exact(one) + half - Exact(0x1p-80)), one);
  EXPECT_EQ(roundQuotient(1, 3), 1.0f / 3.0f);
  EXPECT_EQ(roundQuotient(Exact(-2), 3), -2.0f / 3.0f);
  EXPECT_EQ(roundQuotient(94, 100), 0.94f);
  EXPECT_EQ(floorQuotient(-7, 2), -4);
  // The quotient's first guess, in doubles, can be a unit off either way:
  // 3 x 0.35 / 0.35 comes out as 2.9999999999999996, and 3 - 2^-80 as 3.
  EXPECT_EQ(floorQuotient(Exact(3) * Exact(0.35), Exact(0.35)), 3);
  EXPECT_EQ(floorQuotient(Exact(3) - Exact(0x1p-80), 1), 2);
  EXPECT_EQ(floorSqrt(Exact(48)), 6);
  EXPECT_EQ(floorSqrt(Exact(49)), 7);
  EXPECT_EQ(floorSqrt(Exact(49) - Exact(0x1p-100)), 6);
  EXPECT_EQ(floorSqrt(Exact(0)), 0);
}

TEST(Exact, FullShotDistanceKeepsATinyHandicap) {
  // 4 wood at full power, draw 0: 250 - 2h yards.
  EXPECT_EQ(fullShotDistance(0, 4, 0), 250);
  EXPECT_EQ(fullShotDistance(1e-15f, 4, 0), 249);
  EXPECT_EQ(fullShotDistance(1e-16f, 4, 0), 249);
  EXPECT_EQ(fullShotDistance(std::numeric_limits<float>::denorm_min(), 4, 0),
            249);
}

struct BoundCase {
  const char* name;
  float handicap;
  float strokesBefore;  // the hole's strokes before this putt
  bool drops;
};
void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class PuttBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(PuttBound, DropsThePuttOnceTheStrokesPassTheHandicapsBound) {
  const BoundCase& c = GetParam();
  float pin = 10, side = 1, column = 30, strokes = c.strokesBefore;
  float puttCount = 0, puttLength = 0;
  aimPutt(BallOnGreen{pin, side, column, strokes}, puttCount, puttLength, 1,
          c.handicap);
  EXPECT_EQ(pin == 0, c.drops) << "pin " << pin;
}

INSTANTIATE_TEST_SUITE_P(
    Handicaps, PuttBound,
    ::testing::Values(BoundCase{"h0_stroke4", 0, 3, false},
                      BoundCase{"h0_stroke5", 0, 4, true},
                      BoundCase{"h10_stroke11", 10, 10, false},
                      BoundCase{"h10_stroke12", 10, 11, true},
                      BoundCase{"h30_stroke26", 30, 25, false},
                      BoundCase{"h30_stroke27", 30, 26, true},
                      // 0.75 x 5.333333 + 2 is 5.99999976..., which single
                      // precision rounds to 6; 0.75 x 9.333333 rounds to 7.
                      BoundCase{"h5_333333_stroke7", 5.333333f, 6, false},
                      BoundCase{"h5_333333_stroke8", 5.333333f, 7, true},
                      BoundCase{"h9_333333_stroke10", 9.333333f, 9, false},
                      BoundCase{"h9_333333_stroke11", 9.333333f, 10, true}),
    testing::ByName());

// The longest shot there is: handicap 0, the driver, the last draw below 1.
int longestShot() {
  return static_cast<int>(fullShotDistance(0, 1, std::nextafter(1.0f, 0.0f)));
}

TEST(Tangent, IsAccurateOverEveryAngleAShotMakes) {
  ASSERT_EQ(longestShot(), 311);
  int worseThan60Bits = 0, identityWorseThan94Bits = 0, checked = 0;
  int libraryFloatDiffers = 0;
  for (int d = 1; d <= longestShot(); ++d) {
    const double x = static_cast<double>(static_cast<float>(d)) * 0.003f;
    const Exact t = tangent(x);
    // An independent reference with 64 significant bits.
    const long double reference = std::tan(static_cast<long double>(x));
    const Exact error =
        t - Exact(static_cast<double>(reference)) -
        Exact(static_cast<double>(reference - static_cast<double>(reference)));
    if (std::fabs(error.approx()) > 0x1p-60 * t.approx()) ++worseThan60Bits;
    // tan 2x (1 - tan^2 x) = 2 tan x, to the precision of the sum.
    if (2 * x < 1.5) {
      const Exact t2 = tangent(2 * x);
      const Exact identity = t2 * (Exact(1) - t * t) - t * 2;
      if (std::fabs(identity.approx()) > 0x1p-94 * t2.approx()) {
        ++identityWorseThan94Bits;
      }
    }
    if (roundToFloat(t) != static_cast<float>(std::tan(x))) {
      ++libraryFloatDiffers;
    }
    ++checked;
  }
  std::printf(
      "tangent: %d angles, %d off by more than 2^-60, %d with the "
      "double-angle identity off by more than 2^-94; the C library's "
      "tan rounded to float differs at %d\n",
      checked, worseThan60Bits, identityWorseThan94Bits, libraryFloatDiffers);
  EXPECT_EQ(checked, 311);
  EXPECT_EQ(worseThan60Bits, 0);
  EXPECT_EQ(identityWorseThan94Bits, 0);
  EXPECT_EQ(tangent(0).sign(), 0);
}

// Whether the spread of a shot is decided by the tangent as computed: the
// stored float does not change anywhere within the tangent's error.
TEST(Tangent, DecidesTheStoredSpreadOfEveryShotTried) {
  const float handicaps[] = {0, 1e-15f, 9.333333f, 30};
  long tried = 0, undecided = 0;
  for (int d = 0; d <= longestShot(); ++d) {
    const double x = static_cast<double>(static_cast<float>(d)) * 0.003f;
    const Exact t = tangent(x);
    const Exact slack = Exact(t.approx() * 0x1p-96);
    for (const float h : handicaps) {
      for (std::uint32_t k = 0; k < (1U << 24); k += 32771) {
        const Exact scale = Exact(k * 0x1p-24f) * (Exact(h) * 2 + 16);
        const float stored = roundQuotient(scale * t, 0.6f);
        if (roundQuotient(scale * (t - slack), 0.6f) != stored ||
            roundQuotient(scale * (t + slack), 0.6f) != stored) {
          ++undecided;
        }
        ++tried;
      }
    }
  }
  std::printf(
      "spread: %ld shots tried, %ld undecided within 2^-96 of the "
      "tangent\n",
      tried, undecided);
  EXPECT_GT(tried, 500000);
  EXPECT_EQ(undecided, 0);
}

}  // namespace
}  // namespace golf
