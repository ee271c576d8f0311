// The ways out: F10's question, the Esc menu, the shell, the farewell.
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// Arms the F10 watch with leaveGameKey.
void armLeaveKey(Game& game);
void leaveGameKey(Game& game);
// Returns the key that closed the menu (after the shell: s).
KeyPress exitMenu(Game& game);
void shellOut(Game& game);
[[noreturn]] void farewell(Game& game);

}  // namespace golf::kavrin
