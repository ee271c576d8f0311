// The fixture of the murzel tests: a fake platform with kavrin.cfg in
// place, a Range with scripted random draws, helpers to script clubs and
// swings and to run the program until the script runs out.
//
// The draws are taken in the program's order: the greeting sounds take the
// first (which third sample), then each shot takes one for its distance.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "platform/fake/FakePlatform.h"
#include "range/Murzel.h"
#include "support/ScriptedRandom.h"
#include "support/WipingPlatform.h"

namespace golf::murzel::testing {

class RangeHarness : public ::testing::Test {
 protected:
  RangeHarness() {
    fake.files["kavrin.cfg"] = "plany\r\n";
    setDraws({0.0f});
  }

  void setDraws(std::vector<float> draws) {
    auto scripted = std::make_unique<ScriptedRandom>(std::move(draws));
    random = scripted.get();
    range.core.random = std::move(scripted);
  }

  void type(const std::string& key) { fake.type(key); }
  void club(const std::string& first, const std::string& second) {
    type(first);
    type(second);
  }
  // The next swing meter is stopped on its rising sweep at `note` (25..75):
  // its three cue notes, then the ladder from 25 up to the stop.
  void swingAt(int note) {
    notesScheduled_ += 3 + (note - swingMeterLadder.lowest + 1);
    fake.keyDuringNote(notesScheduled_, " ");
  }

  // True when the program ended by itself, false when the script ran out.
  bool run() {
    // A meter the script did not mean to start stops after a while, so
    // that such a fault fails the test instead of sweeping for ever.
    fake.keyDuringNote(notesScheduled_ + 1000, " ");
    return runScripted([this] { runRange(range); });
  }

  std::string text(int row, int column, int length) const {
    return fake.textAt(row, column, length);
  }
  std::string trimmedRow(int row) const { return fake.trimmedRow(row); }
  std::string shotLine() const { return trimmedRow(3); }

  golf::testing::WipingPlatform fake;
  Range range{fake};
  ScriptedRandom* random = nullptr;

 private:
  int notesScheduled_ = 0;
};

using Samples = std::vector<std::string>;
inline const Samples greeting{"hit", "golf", "splash"};  // with a draw of 0

inline Samples joined(std::vector<Samples> parts) {
  Samples all;
  for (const Samples& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

}  // namespace golf::murzel::testing
