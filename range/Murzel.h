// The program `murzel`.
#pragma once

#include "platform/Platform.h"

namespace golf::murzel {

// The whole program run, from the screen set-up to its end.
void runRange(Platform& platform);

}  // namespace golf::murzel
