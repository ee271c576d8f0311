// The program `kavrin`.
#pragma once

#include "platform/Platform.h"

namespace golf::kavrin {

// The whole program run, from the screen set-up to its end.
void runGame(Platform& platform);

}  // namespace golf::kavrin
