// How numbers become text, and how typed text becomes a number.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ConsoleScreen.h"
#include "core/Exact.h"

namespace golf {

namespace {

constexpr int significantDigits = 7;

}  // namespace

// The first character is the sign column: "-" or a blank. Up to seven significant digits follow,
// without trailing zeros, in plain form where that fits and otherwise with an exponent.
std::string numberText(float value) {
  // Negative zero fails the second test and so prints as " 0".
  std::string text = std::signbit(value) && value != 0.0f ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) return text + "0";
  if (!std::isfinite(magnitude))
    return text + (std::isnan(magnitude) ? "NaN" : "Inf");

  // The exact decimal digits of the single-precision value, far enough to
  // round half up on the eighth significant digit.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.30e", magnitude);
  std::string all;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) all += *p;
  }
  int leadExponent = std::atoi(p + 1);  // power of ten of the first digit

  std::string digits = all.substr(0, significantDigits);
  // The carry runs left through the nines. 0.01 is held as 9.9999997...E-03, so all seven nines
  // turn to zeros, a 1 goes in front, the last zero drops off and the exponent rises to -2: the
  // result is " .01".
  if (all[significantDigits] >= '5') {
    int i = significantDigits - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++leadExponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int n = static_cast<int>(digits.size());
  const int e = leadExponent - (n - 1);  // power of ten of the last digit
  // Plain form needs at most seven places before the point and at most seven after it. 1000000
  // stays plain (e = 6, n = 1), while ten million has e + n = 8 and becomes " 1E+07"; 0.01234568
  // has e = -8 and becomes " 1.234568E-02".
  if (std::abs(e) <= 7 && e + n <= 7) {
    if (e >= 0)
      return text + digits + std::string(static_cast<std::size_t>(e), '0');
    // For 12.5 the digits are "125" and e = -1, so whole = 2. For 0.05 whole = -1, which puts one
    // zero after the point and none before it: " .05".
    const int whole = n + e;  // digits before the point
    if (whole > 0) {
      return text + digits.substr(0, static_cast<std::size_t>(whole)) + "." +
             digits.substr(static_cast<std::size_t>(whole));
    }
    return text + "." + std::string(static_cast<std::size_t>(-whole), '0') +
           digits;
  }
  text += digits.substr(0, 1);
  if (n > 1) text += "." + digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d",
                leadExponent < 0 ? '-' : '+', std::abs(leadExponent));
  return text + exponent;
}

// A negative count gives an empty string.
std::string repeatChar(int count, std::uint8_t character) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)),
                     static_cast<char>(character));
}

std::string charText(std::uint8_t character) {
  return std::string(1, static_cast<char>(character));
}

// Reads the longest number at the start of the text, after blanks, and ignores the rest: "12abc"
// gives 12. Text without a leading number gives 0.
float numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Past the end this yields character 0, which matches no test below, so the scans stop without
  // bounds checks of their own.
  auto at = [&](std::size_t k) -> char {
    return k < text.size() ? text[k] : '\0';
  };
  auto upper = [&](std::size_t k) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(at(k))));
  };

  // "&H1F" gives 31; "&O17" and plain "&17" both give 15. No sign is accepted before the "&".
  if (at(i) == '&') {
    int base = 8;
    std::size_t k = i + 1;
    if (upper(k) == 'H') {
      base = 16;
      ++k;
    } else if (upper(k) == 'O') {
      ++k;
    }
    // Summed exactly and rounded once, however many digits there are.
    Exact value;
    for (;; ++k) {
      const char c = upper(k);
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (base == 16 && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        break;
      }
      if (digit >= base) break;
      // Already far beyond the largest float, so infinity is returned before the exact sum grows
      // further.
      if (value.approx() > 0x1p200) return HUGE_VALF;
      value = value * base + digit;
    }
    return roundToFloat(value);
  }

  std::string number;
  std::size_t k = i;
  if (at(k) == '+' || at(k) == '-') number += at(k++);
  bool anyDigit = false;
  while (std::isdigit(static_cast<unsigned char>(at(k)))) {
    number += at(k++);
    anyDigit = true;
  }
  if (at(k) == '.') {
    number += at(k++);
    while (std::isdigit(static_cast<unsigned char>(at(k)))) {
      number += at(k++);
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0.0f;
  // "D" is read like "E": "1D3" gives 1000. The exponent is gathered apart and joined only if it
  // has a digit, so "5E+" gives 5.
  if (upper(k) == 'E' || upper(k) == 'D') {
    std::size_t m = k + 1;
    std::string exponent = "e";
    if (at(m) == '+' || at(m) == '-') exponent += at(m++);
    bool exponentDigit = false;
    while (std::isdigit(static_cast<unsigned char>(at(m)))) {
      exponent += at(m++);
      exponentDigit = true;
    }
    if (exponentDigit) number += exponent;
  }
  // Only characters accepted above reach strtof, so its own spellings such as "inf" or "0x" never
  // take effect.
  return std::strtof(number.c_str(), nullptr);
}

}  // namespace golf
