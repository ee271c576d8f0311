// The game's side of the club bag and the two-key club dialogue.
#pragma once

#include "core/ClubBag.h"
#include "game/Game.h"

namespace golf::kavrin {

void showClubBag(Game& game);
void showClubPrompt(Game& game);
// The help key's view: the bag and the prompt again, through the stream.
void redrawClubBag(Game& game);
// Asks until a club of the bag has been chosen.
ClubChoice chooseClub(Game& game);

}  // namespace golf::kavrin
