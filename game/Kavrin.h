// The program `kavrin`.
#pragma once

#include "platform/Platform.h"

namespace golf::kavrin {

struct Game;

// The whole program run, from the screen set-up to its end.
void runGame(Platform& platform);
// The same with a Game built by the caller (tests put a scripted random
// generator into game.core.random). Every play-again starts over here with
// all records reset; returns when the program has ended.
void runGame(Game& game);

}  // namespace golf::kavrin
