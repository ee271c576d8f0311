// The program `tolvek`.
#pragma once

#include "platform/Platform.h"

namespace golf::tolvek {

// The whole program run, from the screen set-up to its end.
void runPractice(Platform& platform);

}  // namespace golf::tolvek
