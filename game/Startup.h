// The start of a kavrin run before the title: the sound-player command from
// kavrin.cfg (or the choice by ear and the text page).
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void loadPlayerCommand(Game& game);
void showInfoPage(Game& game);

}  // namespace golf::kavrin
