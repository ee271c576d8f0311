#include "platform/web/WebMain.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/web/HostBridge.h"
#include "platform/web/KeyDown.h"
#include "platform/web/WebPlatform.h"

namespace golf {
namespace {

WebPlatform* running = nullptr;

// The page writes KeyboardEvent.key here (UTF-8) before golf_key_down.
char keyBuffer[64];

}  // namespace

int runInBrowser(const char* programName,
                 const std::function<void(Platform&)>& program) {
  WebPlatform platform;
  running = &platform;
  std::string failure;
  try {
    program(platform);
  } catch (const FatalError& error) {
    failure = error.what();
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "stopped by an unexpected error";
  }
  platform.flush();
  running = nullptr;
  if (!failure.empty()) failure = std::string(programName) + ": " + failure;
  golf_host_program_ended(failure.empty() ? 0 : 1, failure.c_str());
  return failure.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace golf

extern "C" {

EMSCRIPTEN_KEEPALIVE char* golf_key_buffer() { return golf::keyBuffer; }

// A keydown: 1 when the program takes it (the page then keeps it from the
// browser), 0 when it is left to the browser. `modifiers`: 1 Shift, 2 Ctrl,
// 4 Alt, 8 Meta, 16 AltGr. `timeStamp` is when the key was pressed, on the
// clock of the worker the program runs in (performance.now()).
EMSCRIPTEN_KEEPALIVE int golf_key_down(int modifiers, double timeStamp) {
  golf::keyBuffer[sizeof golf::keyBuffer - 1] = '\0';
  auto text = golf::keydown::fromKey(
      golf::keyBuffer, golf::keydown::Modifiers::fromBits(modifiers));
  if (!text) return 0;
  if (golf::running != nullptr) {
    golf::running->keyArrived(std::move(*text),
                              golf::TimePoint{static_cast<std::int64_t>(
                                  std::llround(timeStamp * 1e6))});
  }
  return 1;
}
}
