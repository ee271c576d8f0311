#include "game/Title.h"

namespace golf::kavrin {

void showTitle(Game&) {}
void showInstructions(Game&) {}

}  // namespace golf::kavrin
