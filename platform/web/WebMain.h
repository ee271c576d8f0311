// Runs one program in the page. The page is told when it has ended (and
// why, after a FatalError) so that it can say so and offer a new start.
#pragma once

#include <functional>

#include "platform/Platform.h"

namespace golf {

int runInBrowser(const char* programName,
                 const std::function<void(Platform&)>& program);

}  // namespace golf
