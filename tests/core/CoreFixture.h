// A core on the fake platform, for the tests of this directory.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "core/Core.h"
#include "platform/fake/FakePlatform.h"

namespace golf {

inline void PrintTo(const RecordedTone& tone, std::ostream* out) {
  *out << tone.frequencyHz << " Hz for " << tone.counts << " counts";
}

}  // namespace golf

namespace golf::test {

class CoreTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  Core core{fake};
  ConsoleScreen& screen = core.screen;
};

}  // namespace golf::test
