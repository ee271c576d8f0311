#include "platform/linux/LinuxMain.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/processes/ChildProcess.h"
#include "platform/linux/processes/ProcessTree.h"
#include "platform/linux/processes/SignalGuard.h"

namespace golf {
namespace {

LinuxPlatform* running = nullptr;

// Whatever the game started and left behind ends with it: a job left in
// the shell, a sound player that detached itself.
void endWhatIsLeft() { process_tree::endDescendants(terminationGraceMs); }

// A program that leaves through exit() still gives the terminal back.
void finishAtExit() {
  if (running != nullptr) {
    running->finish();
    endWhatIsLeft();
  }
}

// The glyphs are drawn as Unicode: without a UTF-8 locale the terminal
// library could not draw them, so fall back to the one every system has.
void chooseLocale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || (std::strcmp(codeset, "UTF-8") != 0 &&
                             std::strcmp(codeset, "utf8") != 0)) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

bool variableIsOne(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The variables the programs look at: the player asks for the meter to be
// seen as well as heard, or for the screen's words to be said.
LinuxPlatformOptions optionsFromEnvironment(const char* programName) {
  LinuxPlatformOptions options;
  options.showMeter = variableIsOne("KAVRIN_SHOW_METER");
  options.speak = variableIsOne("KAVRIN_SPEAK");
  options.speechClient = programName;
  return options;
}

}  // namespace

int runOnLinux(const char* programName,
               const std::function<void(Platform&)>& program) {
  chooseLocale();
  static bool registered = false;
  if (!registered) {
    std::atexit(finishAtExit);
    registered = true;
  }

  // Before any child: an orphan among them is re-parented to the game,
  // and reaped by it as it ends.
  process_tree::becomeSubreaper();
  signal_guard::watchChildren();
  std::unique_ptr<LinuxPlatform> platform;
  auto fail = [&](const char* message) {
    if (platform) platform->finish();
    running = nullptr;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", programName, message);
    endWhatIsLeft();
    return EXIT_FAILURE;
  };
  try {
    platform =
        std::make_unique<LinuxPlatform>(optionsFromEnvironment(programName));
    running = platform.get();
    program(*platform);
    platform->finish();
    running = nullptr;
    endWhatIsLeft();
    return EXIT_SUCCESS;
  } catch (const FatalError& error) {
    return fail(error.what());
  } catch (const std::exception& error) {
    return fail(error.what());
  } catch (...) {
    return fail("stopped by an unexpected error");
  }
}

}  // namespace golf
