#include "game/HolePicture.h"

namespace golf::kavrin {

void drawHolePicture(Game&) {}

}  // namespace golf::kavrin
