#pragma once

#include "game/Game.h"

namespace golf::kavrin {

// The score card, then checkCourseRecord (which never returns).
void showRoundSummary(Game& game);
// The F1 recall at the play-again question: the summary (pause and
// applause included) and the record lines again, and the question; the
// interrupted wait then goes on.
void recallRoundSummary(Game& game);

}  // namespace golf::kavrin
