// How far a full shot flies: the club's distance for the player's handicap
// with one random draw, then the swing's power.
#pragma once

namespace golf {

// Whole yards at full power: (30 - h) x 2.5 + 230 - ((30 - h) x 0.25 + 20)
// x c / 2 + 20 x r, the whole part. `clubValue` is the one the swing uses
// (irons and the wedge already lowered by 5); r is uniform on [0, 1).
float fullShotDistance(float handicap, float clubValue, float draw);

// The whole part of the distance times the swing's power.
float poweredDistance(float distance, float swingPower);

}  // namespace golf
