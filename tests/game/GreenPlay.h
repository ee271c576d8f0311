// Plays kavrin's holes on the fake platform for the green's tests: a
// planner that finds clubs and meter notes that bring the ball from the tee
// to a chosen number of yards from the hole (every draw of the shots is 0,
// so the ball flies straight and as far as the distance formula says), the
// random draw that then leaves it a chosen number of feet from the pin, and
// the keys of the putts and of the score panel.
#pragma once

#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "core/ShotDistance.h"
#include "core/SwingMeter.h"
#include "game/Courses.h"

namespace golf::kavrin::testing {

struct ClubKeys {
  std::string first;
  std::string second;
  float clubValue = 0;  // as the swing uses it (irons and wedge lowered)
};

inline const std::vector<ClubKeys>& everyClub() {
  static const std::vector<ClubKeys> clubs = [] {
    std::vector<ClubKeys> all{
        {"1", "w", 1}, {"2", "w", 2}, {"3", "w", 3}, {"4", "w", 4}};
    for (int iron = 1; iron <= 9; ++iron) {
      all.push_back({std::to_string(iron), "i", iron + 9.5f - 5});
    }
    all.push_back({"p", "w", 15});
    return all;
  }();
  return clubs;
}
inline const ClubKeys& pitchingWedge() { return everyClub().back(); }

struct PlannedShot {
  ClubKeys club;
  int note = 75;
  int yardsAfter = 0;
};

// Where the last shot of a hole should leave the ball.
struct Approach {
  int fromYards = 2;
  int toYards = 15;
  // The last shot, if it must be this one.
  std::optional<ClubKeys> club;
  std::optional<int> note;
  int highestNote = 75;
};

inline int shotYards(float handicap, const ClubKeys& club, int note) {
  return static_cast<int>(poweredDistance(
      fullShotDistance(handicap, club.clubValue, 0.0f), *swingPowerFor(note)));
}

// The fewest shots from `yards` (the tee) that end inside the approach,
// every shot but the last leaving the ball more than 25 yards away.
inline std::vector<PlannedShot> planShots(int yards, float handicap,
                                          const Approach& approach) {
  struct Step {
    int from;
    PlannedShot shot;
  };
  std::map<int, Step> reached;  // yards -> how it was reached
  std::deque<int> frontier{yards};
  reached[yards] = {-1, {}};
  const auto finish = [&](int at) {
    std::vector<PlannedShot> shots;
    for (int y = at; reached[y].from >= 0; y = reached[y].from) {
      shots.insert(shots.begin(), reached[y].shot);
    }
    return shots;
  };
  while (!frontier.empty()) {
    const int r = frontier.front();
    frontier.pop_front();
    const bool tee = r == yards;
    for (const ClubKeys& club : everyClub()) {
      if (club.clubValue == 1 && !tee) continue;  // the driver rule
      for (int note = 26; note <= 75; ++note) {
        const int n = std::abs(r - shotYards(handicap, club, note));
        const bool lastClub =
            !approach.club || approach.club->first == club.first;
        const bool lastNote = approach.note ? *approach.note == note
                                            : note <= approach.highestNote;
        if (lastClub && lastNote && n >= approach.fromYards &&
            n <= approach.toYards) {
          std::vector<PlannedShot> shots = finish(r);
          shots.push_back({club, note, n});
          return shots;
        }
        if (n > 25 && n < r && reached.count(n) == 0) {
          reached[n] = {r, {club, note, n}};
          frontier.push_back(n);
        }
      }
    }
  }
  ADD_FAILURE() << "no plan from " << yards << " yards";
  return {};
}

class GreenHarness : public GameHarness {
 protected:
  GreenHarness() { draws_.push_back(0.0f); }  // the title's sample

  // Start-up to the first tee: kavrin.cfg there, no instructions.
  void startRound(float handicap = 0, char course = '1',
                  const std::string& name = "Bob") {
    handicap_ = handicap;
    course_ = course - '0';
    withPlayerCommand();
    typeSetUp(name, numberKeys(handicap), '3', course);
  }

  // Shots from the tee of hole `hole` to the approach, and the draw that
  // leaves the ball `feet` from the pin. Returns the shots' count.
  int driveToGreen(int hole, int feet, Approach approach = {}) {
    const HoleRecord& record = holeRecord(course_, hole);
    const int needed = (feet + 4) / 4;  // a ball `feet` away needs 4 x N > feet
    approach.fromYards = std::max(approach.fromYards, needed);
    lastShots = planShots(static_cast<int>(record.length), handicap_, approach);
    for (const PlannedShot& shot : lastShots) {
      club(shot.club.first, shot.club.second);
      meterStopAt(shot.note);
      draws_.push_back(0.0f);  // the distance
      draws_.push_back(0.0f);  // the spread
    }
    const int yards = lastShots.back().yardsAfter;
    draws_.push_back((static_cast<float>(feet) + 0.5f) / (4.0f * yards));
    return static_cast<int>(lastShots.size());
  }

  // The ready key, then the putt meter stopped at `reading` (1..80).
  void putt(int reading) {
    type(" ");
    // Three cues, then notes 1..reading sound: as many as a swing stopped
    // `reading` notes up its ladder.
    meterStopAt(swingMeterLadder.lowest - 1 + reading);
  }
  // A meter of the script stopped at `note` as the harness counts it.
  void meterStopAt(int note) {
    swingAt(note);
    notesSoFar_ += 3 + (note - swingMeterLadder.lowest + 1);
  }
  // A key while the k-th sounding note after those scripted so far plays
  // (k = 1: the first cue of the next meter).
  void keyDuringNextNote(int k, const std::string& key) {
    fake.keyDuringNote(notesSoFar_ + k, key);
  }
  void scoreKey(const std::string& key = " ") { type(key); }

  // A hole played to the green and holed with one putt of its own length
  // (none when it lies at 0 feet). Returns its strokes.
  int playHole(int hole, int feet, Approach approach = {}) {
    const int shots = driveToGreen(hole, feet, approach);
    if (feet > 0) putt(2 * feet);
    scoreKey();
    return shots + (feet > 0 ? 1 : 0);
  }

  // The draws so far, installed; call before run().
  void useDraws() {
    std::vector<float> all = draws_;
    all.push_back(0.0f);  // the farewell and anything after: the first
    setDraws(all);
  }
  void addDraw(float draw) { draws_.push_back(draw); }

  static std::string numberKeys(float value) {
    return std::to_string(static_cast<int>(value));
  }
  // Sample names played, in order.
  std::vector<std::string> samples() const { return fake.samplesPlayed(); }

  std::vector<PlannedShot> lastShots;
  float handicap_ = 0;
  int course_ = 1;

 private:
  std::vector<float> draws_;
  int notesSoFar_ = 0;
};

}  // namespace golf::kavrin::testing
