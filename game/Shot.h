// The shot cycle of a hole: club, swing, flight, report, until the ball
// reaches the green.
#pragma once

#include "core/ClubBag.h"
#include "game/Game.h"

namespace golf::kavrin {

// Plays shots from the tee until the ball is on the green, then the green
// (arriveOnGreen) until the hole is finished.
void playHole(Game& game);

// How a swung club is played, by the club and the ball's lie.
enum class ShotKind {
  FullShot,
  TreeCheck,   // a wood from the rough or the trees
  DriverRule,  // the driver off the tee's fairway, before any penalty
  SandShot,    // an iron or the wedge from a sand trap
};
// Lowers the club value of irons and the wedge for a full shot.
ShotKind dispatchShot(Game& game, ClubChoice& club);

enum class ShotEnd {
  Reported,  // the report is written; the next club is chosen
  OnGreen,   // within 15 yards: pinDistance holds the feet to putt from
};
ShotEnd playShot(Game& game, ShotKind kind, const ClubChoice& club);

}  // namespace golf::kavrin
