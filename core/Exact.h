// The one rule for the game's arithmetic: every formula is worked out
// exactly from its single-precision operands and constants, and only the
// value that is stored is rounded (to the nearest float, halves to even) or
// cut to its whole part.
//
// A value is held as a sum of doubles that do not overlap (error-free sums
// and products), so a float handicap as small as 1E-45 still counts in
// 30 - h, and the result is the same on every backend: only correctly
// rounded double operations and fma are used, never long double.
#pragma once

#include <vector>

namespace golf {

class Exact {
 public:
  Exact() = default;
  // Every float, and every double, is held exactly.
  Exact(float value);   // NOLINT: formulas read naturally with floats in them
  Exact(double value);  // NOLINT
  Exact(int value);     // NOLINT

  friend Exact operator+(const Exact& a, const Exact& b);
  friend Exact operator-(const Exact& a, const Exact& b);
  friend Exact operator*(const Exact& a, const Exact& b);
  Exact operator-() const;

  // -1, 0 or +1.
  int sign() const;
  // A double within a few units of the last place of the value.
  double approx() const;

  friend bool operator<(const Exact& a, const Exact& b) {
    return (a - b).sign() < 0;
  }
  friend bool operator>(const Exact& a, const Exact& b) { return b < a; }
  friend bool operator<=(const Exact& a, const Exact& b) { return !(b < a); }
  friend bool operator>=(const Exact& a, const Exact& b) { return !(a < b); }
  friend bool operator==(const Exact& a, const Exact& b) {
    return (a - b).sign() == 0;
  }

 private:
  // Non-overlapping parts, smallest magnitude first, no zeros.
  std::vector<double> parts_;
};

// The nearest float to the value, halves to even.
float roundToFloat(const Exact& value);
// The nearest float to numerator / denominator (denominator above 0).
float roundQuotient(const Exact& numerator, const Exact& denominator);
// The whole part toward minus infinity, as a float.
float floorToFloat(const Exact& value);
// The whole part of numerator / denominator (denominator above 0).
float floorQuotient(const Exact& numerator, const Exact& denominator);
// The whole part of the square root of a value that is not negative.
float floorSqrt(const Exact& value);

// tan(x) to about 100 bits, as the sum of two doubles, for |x| up to 1.5
// radians, computed here (not by the C library) so that every backend has
// the same value. Everything a shot can produce lies in 0 .. 1.2.
Exact tangent(double x);

}  // namespace golf
