// The fixture of the tolvek tests: a fake platform with kavrin.cfg in
// place, a Practice with scripted random draws, helpers to script balls
// and putts and to run the program until the script runs out.
//
// The draws are taken in the program's order: the start-up fanfare takes
// the first (which third sample), a random placement the next.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "practice/Tolvek.h"
#include "support/ScriptedRandom.h"
#include "support/WipingPlatform.h"

namespace golf::tolvek::testing {

using golf::testing::WipingPlatform;
using Samples = std::vector<std::string>;
inline const Samples fanfare{"hit", "golf", "splash"};  // with a draw of 0
inline const Samples trial{"aha", "golf", "woods", "splash"};
inline const Samples sunk{"sinkputt", "woohoo"};

inline Samples joined(std::vector<Samples> parts) {
  Samples all;
  for (const Samples& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

class PracticeHarness : public ::testing::Test {
 protected:
  PracticeHarness() {
    fake.files["kavrin.cfg"] = "plany\r\n";
    setDraws({0.0f});
  }

  void setDraws(std::vector<float> draws) {
    auto scripted = std::make_unique<ScriptedRandom>(std::move(draws));
    random = scripted.get();
    practice.core.random = std::move(scripted);
  }

  void type(const std::string& key) { fake.type(key); }
  // The distance typed at the placement prompt, then Enter.
  void place(const std::string& typed) {
    fake.typeText(typed);
    fake.type(keys::Enter);
  }
  // The ready key, then the putt meter stopped on its rising sweep at
  // `reading` (1..80, half a foot each): its three cue notes, then the
  // notes from 1 up to the stop (note 0 is a rest and not counted).
  void putt(int reading) {
    type(" ");
    meterStoppedAt(reading);
  }
  void meterStoppedAt(int reading) {
    notesScheduled_ += 3 + reading;
    fake.keyDuringNote(notesScheduled_, " ");
  }

  // True when the program ended by itself, false when the script ran out.
  bool run() {
    // A meter the script did not mean to start stops after a while, so
    // that such a fault fails the test instead of sweeping for ever.
    fake.keyDuringNote(notesScheduled_ + 1000, " ");
    return runScripted([this] { runPractice(practice); });
  }

  std::string text(int row, int column, int length) const {
    return fake.textAt(row, column, length);
  }
  std::string trimmedRow(int row) const { return fake.trimmedRow(row); }
  // The column of row 22 that holds the ball (character 2), or 0.
  int ballColumn() const {
    const std::string row = fake.rowText(22);
    const auto at = row.find('\x02');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
  bool screenIsBlank() const {
    for (int row = 1; row <= 25; ++row) {
      if (!trimmedRow(row).empty()) return false;
    }
    return true;
  }

  WipingPlatform fake;
  Practice practice{fake};
  ScriptedRandom* random = nullptr;

 private:
  int notesScheduled_ = 0;
};

}  // namespace golf::tolvek::testing
