#include "game/Kavrin.h"

#include "game/Game.h"

namespace golf::kavrin {

void runGame(Game&) {}

void runGame(Platform& platform) {
  Game game(platform);
  runGame(game);
}

}  // namespace golf::kavrin
