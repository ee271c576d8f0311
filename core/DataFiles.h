// The files the three programs write in the game directory, and the
// clearing, at every start, of what a write that was killed part way left
// beside them.
#pragma once

#include "core/PlayerChoice.h"

namespace golf {

class Platform;

// kavrin's course records (kavrin.cfg is the player choice's).
inline constexpr const char* courseRecordFileName = "kavrin.sav";

// Removes the temporary files of writes of kavrin.cfg, kavrin.sav and its
// backups that no program is making any more. Any of the three programs
// clears those of all of them.
void removeStaleTemporaries(Platform& platform);

}  // namespace golf
