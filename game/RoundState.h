// The one record of a kavrin run that every screen reads and changes. Every
// number is a single-precision value, as the game's arithmetic is; the
// counts hold whole numbers only.
#pragma once

#include "game/CourseTable.h"

namespace golf::kavrin {

// Finished holes by verdict, in the order the score card lists them.
struct ScoreTally {
  float awfulHoles = 0;
  float doubleBogeys = 0;
  float bogeys = 0;
  float pars = 0;
  float birdies = 0;
  float eagles = 0;
  float doubleEagles = 0;
  float holesInOne = 0;
};

struct RoundState {
  float courseNumber = 0;
  float holeNumber = 0;
  HoleRecord currentHole;
  float distanceToHole = 0;
  int lie = 0;
  float holeStrokes = 0;
  float totalStrokes = 0;
  float totalPar = 0;

  // What the recall keys F1 and F2 bring back.
  int recallF1 = 0;
  int recallF2 = 0;
  int puttShown = 0;
  int recallActive = 0;
  // The exit menu was opened during a key wait.
  int menuShown = 0;

  // The shot.
  int pitchingWedgeShot = 0;
  float meterStop = 0;
  float swingPower = 0;
  int applausePending = 0;
  float shotDistance = 0;
  float offLine = 0;
  float previousDistance = 0;
  int penaltyTaken = 0;
  int greensideSand = 0;
  float pinDistance = 0;

  // The green.
  float ballSide = 0;
  float ballColumn = 0;
  int greenShown = 0;
  int nearPinApplause = 0;
  float puttStrength = 0;
  float puttLength = 0;
  float puttCount = 0;

  ScoreTally tally;
};

}  // namespace golf::kavrin
