/*
 * Declares the questions that fill game.profile before a round starts.
 */
#pragma once

#include "game/Game.h"

namespace golf::kavrin {

void askPlayerProfile(Game& game);

}  // namespace golf::kavrin
