#include "game/Shot.h"

namespace golf::kavrin {

void playHole(Game&) {}

}  // namespace golf::kavrin
