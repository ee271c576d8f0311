#include "game/HolePanel.h"

namespace golf::kavrin {

void showHolePanel(Game&) {}

}  // namespace golf::kavrin
