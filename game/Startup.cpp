#include "game/Startup.h"

namespace golf::kavrin {

void loadPlayerCommand(Game&) {}
void showInfoPage(Game&) {}

}  // namespace golf::kavrin
