// The program `murzel`.
#pragma once

#include "platform/Platform.h"
#include "range/Range.h"

namespace golf::murzel {

// The whole program run, from the screen set-up to its end.
void runRange(Platform& platform);
// The same with a record built by the caller (tests put a scripted random
// generator into range.core.random).
void runRange(Range& range);

}  // namespace golf::murzel
