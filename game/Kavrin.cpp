#include "game/Kavrin.h"

namespace golf::kavrin {

void runGame(Platform&) {}

}  // namespace golf::kavrin
