#include "game/ClubChoice.h"

namespace golf::kavrin {

void showClubBag(Game&) {}
void showClubPrompt(Game&) {}
void redrawClubBag(Game&) {}

}  // namespace golf::kavrin
