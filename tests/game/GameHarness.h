// The fixture of the kavrin tests: a fake platform, a Game on it with
// scripted random draws, helpers to script keys and swings, to run the
// program until the script runs out, and to read the screen back.
//
// The random draws are taken in the program's order: the title takes the
// first one (which third sample it plays), then the shots take theirs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Keys.h"
#include "game/Courses.h"
#include "game/Game.h"
#include "game/Kavrin.h"
#include "platform/fake/FakePlatform.h"
#include "support/ScriptedRandom.h"
#include "support/WipingPlatform.h"

namespace golf::kavrin::testing {

class GameHarness : public ::testing::Test {
 protected:
  GameHarness() { setDraws({0.0f}); }

  // Replaces the random draws (the last one repeats).
  void setDraws(std::vector<float> draws) {
    auto scripted = std::make_unique<ScriptedRandom>(std::move(draws));
    random = scripted.get();
    game.core.random = std::move(scripted);
  }

  // kavrin.cfg as a previous run left it, so the start goes to the title.
  void withPlayerCommand(const std::string& command = "plany") {
    fake.files["kavrin.cfg"] = command + "\r\n";
  }

  void type(const std::string& key) { fake.type(key); }
  void typeKeys(const std::vector<std::string>& keys) { fake.typeKeys(keys); }
  // A text typed key by key, then Enter (the set-up's entry lines).
  void typeEntry(const std::string& text) {
    fake.typeText(text);
    fake.type(keys::Enter);
  }

  // Keys from the title to the first tee: no instructions, the name, the
  // handicap, the problem area digit and the course digit.
  void typeSetUp(const std::string& name = "Bob",
                 const std::string& handicap = "10", char problemArea = '3',
                 char course = '1') {
    type("n");
    typeEntry(name);
    typeEntry(handicap);
    type(std::string(1, problemArea));
    type(std::string(1, course));
  }

  // A club by its two keys, e.g. club("5", "i").
  void club(const std::string& first, const std::string& second) {
    type(first);
    type(second);
  }

  // The next swing meter is stopped on the rising sweep at `note`
  // (25..75). The meters of a script follow each other: each plays its
  // three cue notes, then the ladder up to the stop, and this counts them.
  void swingAt(int note) {
    const int notes = 3 + (note - swingMeterLadder.lowest + 1);
    fake.keyDuringNote(notesScheduled_ + notes, " ");
    notesScheduled_ += notes;
  }
  // Sounding notes before the next meter that the script does not know
  // of (a putt meter of another screen, say).
  void skipNotes(int notes) { notesScheduled_ += notes; }

  // For tests of one screen or step: the terrain names read and hole
  // `hole` of course `course` taken as the current hole.
  void atHole(int course, int hole) {
    readTerrainNames(game);
    game.round.courseNumber = static_cast<float>(course);
    game.round.holeNumber = static_cast<float>(hole);
    readNextHole(game);
  }

  // Runs kavrin until the key script runs out (or the program ends).
  // Returns true when the program ended by itself.
  bool run() {
    return runScripted([this] { runGame(game); });
  }

  std::string row(int r) const { return fake.rowText(r); }
  std::string text(int r, int column, int length) const {
    return fake.textAt(r, column, length);
  }
  std::uint8_t glyph(int r, int column) const {
    return fake.cell(r, column).character;
  }
  // The cells from a row and column, as many as `expected` has.
  void expectTextAt(int r, int column, const std::string& expected) const {
    EXPECT_EQ(text(r, column, static_cast<int>(expected.size())), expected)
        << "row " << r << ", column " << column;
  }
  std::string trimmedRow(int r) const { return fake.trimmedRow(r); }

  // Rows can be wiped as a key is read, to see a view written again.
  golf::testing::WipingPlatform fake;
  Game game{fake};
  ScriptedRandom* random = nullptr;

 private:
  int notesScheduled_ = 0;
};

}  // namespace golf::kavrin::testing
