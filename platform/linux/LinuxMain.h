// Runs one program on the real Linux terminal, speaker and interpreter. The
// terminal is restored on every way out (normal end, a FatalError, which is
// then reported on standard error, SIGINT, SIGTERM, SIGHUP and the crash
// signals). Returns the process exit status. KAVRIN_SHOW_METER=1 in the
// environment shows the meter as well, KAVRIN_SPEAK=1 says the screen's
// words through the speech server (see LinuxPlatformOptions).
#pragma once

#include <functional>

#include "platform/Platform.h"

namespace golf {

int runOnLinux(const char* programName,
               const std::function<void(Platform&)>& program);

}  // namespace golf
