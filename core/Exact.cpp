#include "core/Exact.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

// The error-free steps below rely on each operation being rounded on its
// own: a multiply and add must not be fused behind their back.
#ifdef __clang__
#pragma clang fp contract(off)
#endif

namespace golf {

namespace {

// a + b as the rounded sum and the exact error.
std::pair<double, double> twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double err = (a - (s - bb)) + (b - bb);
  return {s, err};
}

// a * b as the rounded product and the exact error.
std::pair<double, double> twoProduct(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}

// The expansion e plus b, still non-overlapping and smallest first.
std::vector<double> grow(const std::vector<double>& e, double b) {
  std::vector<double> out;
  out.reserve(e.size() + 1);
  double q = b;
  for (const double part : e) {
    const auto [sum, err] = twoSum(q, part);
    if (err != 0) out.push_back(err);
    q = sum;
  }
  if (q != 0) out.push_back(q);
  return out;
}

bool oddLastBit(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 1U) != 0;
}

// The float nearest to numerator / denominator, starting from a guess a few
// units away and stepping over the midpoints that lie on the wrong side.
float nearestQuotient(const Exact& numerator, const Exact& denominator,
                      float guess) {
  float f = guess;
  if (!std::isfinite(f)) return f;
  for (;;) {
    const float up = std::nextafter(f, std::numeric_limits<float>::infinity());
    if (std::isfinite(up)) {
      const Exact mid = (Exact(f) + Exact(up)) * Exact(0.5);
      const int side = (numerator - mid * denominator).sign();
      if (side > 0 || (side == 0 && oddLastBit(f))) {
        f = up;
        continue;
      }
    }
    const float down =
        std::nextafter(f, -std::numeric_limits<float>::infinity());
    if (std::isfinite(down)) {
      const Exact mid = (Exact(f) + Exact(down)) * Exact(0.5);
      const int side = (numerator - mid * denominator).sign();
      if (side < 0 || (side == 0 && oddLastBit(f))) {
        f = down;
        continue;
      }
    }
    return f;
  }
}

// Double-double numbers for the tangent: hi + lo with |lo| at most half a
// unit of hi.
struct Twin {
  double hi = 0;
  double lo = 0;
};

Twin quickTwin(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

Twin add(Twin a, Twin b) {
  auto [s1, s2] = twoSum(a.hi, b.hi);
  const auto [t1, t2] = twoSum(a.lo, b.lo);
  s2 += t1;
  Twin r = quickTwin(s1, s2);
  r.lo += t2;
  return quickTwin(r.hi, r.lo);
}

Twin multiply(Twin a, Twin b) {
  auto [p, e] = twoProduct(a.hi, b.hi);
  e += a.hi * b.lo + a.lo * b.hi;
  return quickTwin(p, e);
}

Twin divide(Twin a, Twin b) {
  const double q1 = a.hi / b.hi;
  Twin r = add(a, multiply(b, {-q1, 0}));
  const double q2 = r.hi / b.hi;
  r = add(r, multiply(b, {-q2, 0}));
  const double q3 = r.hi / b.hi;
  return add(quickTwin(q1, q2), {q3, 0});
}

}  // namespace

Exact::Exact(float value) : Exact(static_cast<double>(value)) {}

Exact::Exact(double value) {
  if (value != 0) parts_.push_back(value);
}

Exact::Exact(int value) : Exact(static_cast<double>(value)) {}

Exact operator+(const Exact& a, const Exact& b) {
  Exact sum = a;
  for (const double part : b.parts_) sum.parts_ = grow(sum.parts_, part);
  return sum;
}

Exact Exact::operator-() const {
  Exact negated = *this;
  for (double& part : negated.parts_) part = -part;
  return negated;
}

Exact operator-(const Exact& a, const Exact& b) { return a + -b; }

Exact operator*(const Exact& a, const Exact& b) {
  Exact product;
  for (const double x : a.parts_) {
    for (const double y : b.parts_) {
      const auto [p, err] = twoProduct(x, y);
      if (err != 0) product.parts_ = grow(product.parts_, err);
      product.parts_ = grow(product.parts_, p);
    }
  }
  return product;
}

int Exact::sign() const {
  if (parts_.empty()) return 0;
  return parts_.back() > 0 ? 1 : -1;
}

double Exact::approx() const {
  double sum = 0;
  for (const double part : parts_) sum += part;
  return sum;
}

float roundToFloat(const Exact& value) {
  return nearestQuotient(value, Exact(1), static_cast<float>(value.approx()));
}

float roundQuotient(const Exact& numerator, const Exact& denominator) {
  return nearestQuotient(
      numerator, denominator,
      static_cast<float>(numerator.approx() / denominator.approx()));
}

float floorQuotient(const Exact& numerator, const Exact& denominator) {
  double q = std::floor(numerator.approx() / denominator.approx());
  while ((numerator - Exact(q) * denominator).sign() < 0) q -= 1;
  while ((numerator - Exact(q + 1) * denominator).sign() >= 0) q += 1;
  return static_cast<float>(q);
}

float floorToFloat(const Exact& value) { return floorQuotient(value, 1); }

float floorSqrt(const Exact& value) {
  double n = std::floor(std::sqrt(std::fmax(value.approx(), 0.0)));
  while (n > 0 && Exact(n) * Exact(n) > value) n -= 1;
  while (Exact(n + 1) * Exact(n + 1) <= value) n += 1;
  return static_cast<float>(n);
}

Exact tangent(double x) {
  // sin and cos by their series, each term the one before times
  // -x^2 / ((k + 1)(k + 2)), until the terms no longer count.
  const Twin x2 = multiply({x, 0}, {x, 0});
  const Twin minusX2 = {-x2.hi, -x2.lo};
  Twin sinTerm{x, 0};
  Twin cosTerm{1, 0};
  Twin sine = sinTerm;
  Twin cosine = cosTerm;
  for (int k = 1; k < 60; k += 2) {
    // cos: x^(k+1) / (k+1)!; sin: x^(k+2) / (k+2)!
    cosTerm = divide(multiply(cosTerm, minusX2),
                     {static_cast<double>(k) * (k + 1), 0});
    sinTerm = divide(multiply(sinTerm, minusX2),
                     {static_cast<double>(k + 1) * (k + 2), 0});
    cosine = add(cosine, cosTerm);
    sine = add(sine, sinTerm);
    if (std::fabs(cosTerm.hi) < 0x1p-112 && std::fabs(sinTerm.hi) < 0x1p-112) {
      break;
    }
  }
  const Twin t = divide(sine, cosine);
  return Exact(t.lo) + Exact(t.hi);
}

}  // namespace golf
