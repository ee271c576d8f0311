// The three samples with which the programs greet the player and say
// goodbye: "hit", "golf", then one of "splash", "woods", "glass" at random.
#pragma once

namespace golf {

struct Core;

enum class Reseed {
  No,        // the draw comes from the generator as it stands
  AfterHit,  // the generator is seeded from the clock after "hit"
};

void playFanfare(Core& core, Reseed reseed);

}  // namespace golf
