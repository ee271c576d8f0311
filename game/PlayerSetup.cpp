#include "game/PlayerSetup.h"

namespace golf::kavrin {

void askPlayerProfile(Game&) {}

}  // namespace golf::kavrin
