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

// The last view, which F1 brings back; each value's hot-key row says how.
enum class Recall {
  Nothing,    // no view yet: F1 is an ordinary key
  ClubBag,    // at a club prompt: the bag and the prompt again
  Green,      // after a putt was struck: the green again
  HoleScore,  // at the hole's score panel: the panel again
  ScoreCard,  // at the play-again question: the card and the record again
};

// Where the ball is, which F2 brings back (and F1 on the putting screen).
enum class BallRecall {
  Nothing,        // no view yet, or a putt has started
  HolePanel,      // before the first shot: the panel and the club prompt
  ShotReport,     // after a shot report: the report again
  PuttingScreen,  // at the putting screen's wait: the screen again
  // The same, with the approach shot's line on row 1, which comes back
  // with it.
  PuttingScreenWithApproach,
};

struct RoundState {
  float courseNumber = 0;
  float holeNumber = 0;
  HoleRecord currentHole;
  float distanceToHole = 0;
  Terrain lie = Terrain::Fairway;
  float holeStrokes = 0;
  float totalStrokes = 0;
  float totalPar = 0;

  // The views the recall keys bring back.
  Recall recall = Recall::Nothing;
  BallRecall ballRecall = BallRecall::Nothing;
  bool puttShown = false;
  bool recallActive = false;
  // The exit menu was opened during a key wait.
  bool menuShown = false;

  // The shot.
  bool pitchingWedgeShot = false;
  float meterStop = 0;
  float swingPower = 0;
  bool applausePending = false;
  float shotDistance = 0;
  float offLine = 0;
  float previousDistance = 0;
  bool penaltyTaken = false;
  bool greensideSand = false;
  float pinDistance = 0;

  // The green.
  float ballSide = 0;
  float ballColumn = 0;
  bool greenShown = false;
  bool nearPinApplause = false;
  float puttStrength = 0;
  float puttLength = 0;
  float puttCount = 0;

  ScoreTally tally;
};

}  // namespace golf::kavrin
