// Names the rows of a parameterised table, so that a failing row reads as
// its name and not as the bytes of its struct.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace golf::testing {

// The name the row gives (any text: what a test name cannot hold becomes _).
inline std::string rowName(std::string text) {
  for (char& c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text.empty() ? std::string("empty") : text;
}

// A number as it reads in a row's name: 0.5 as "0_5".
inline std::string numberName(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.8g", value);
  return text;
}

// For rows with a `name` field.
struct ByName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return rowName(row.param.name);
  }
};

// For rows named by a function nameOf(row) beside their struct.
struct ByNameOf {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return rowName(nameOf(row.param));
  }
};

}  // namespace golf::testing
