// The side view of the green on rows 17 to 23: a strip of light shade with
// the hole at column 40, the flag above it, and the ball on row 22, one
// column per foot, which rolls along the strip after every stroke. Shared
// by the game's green and the putting practice.
#pragma once

namespace golf {

struct Core;

inline constexpr int holeColumn = 40;
inline constexpr int ballRow = 22;
inline constexpr int stripRow = 23;
// No ball lies further than this from the hole.
inline constexpr float longestPutt = 40;

// The ball as the program that owns it keeps it: a view of its fields.
// `strokes` is the stroke counter the roll adds to (the hole's strokes in
// the game, the ball's strokes in the practice).
struct BallOnGreen {
  float& pinDistance;  // feet to the hole; negative once it ran past
  float& ballSide;     // +1 left of the hole (rolls right), -1 right of it
  float& ballColumn;   // column of row 22 where the ball was last drawn
  float& strokes;
};

// Row 23: 78 light-shade cells with the hole blank at column 40.
void drawPuttingStrip(Core& core);

// A ball that ends within 1.4 feet of the hole, short or past, drops.
bool ballDrops(float pinDistance);

// Counts the stroke, settles the distance on a whole foot (a half is
// dropped on the near side, added on the far side), rolls the ball along
// row 22 to its column, drops it into the hole when it is there, redraws
// the flag and pauses puttStrength / 4 seconds. True when it dropped.
bool rollBall(Core& core, BallOnGreen ball, float puttStrength);

}  // namespace golf
