// The program `tolvek`.
#pragma once

#include "platform/Platform.h"
#include "practice/Practice.h"

namespace golf::tolvek {

// The whole program run, from the screen set-up to its end.
void runPractice(Platform& platform);
// The same with a record built by the caller (tests put a scripted random
// generator into practice.core.random).
void runPractice(Practice& practice);

}  // namespace golf::tolvek
