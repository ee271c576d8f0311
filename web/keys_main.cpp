// The game's key policy for the page's main thread, which must decide at
// once whether a keydown is the program's (and keep it from the browser)
// while the program itself runs in a worker.
#include <emscripten.h>

#include "platform/web/KeyDown.h"

namespace {

// The page writes KeyboardEvent.key here (UTF-8) before golf_key_taken.
char keyBuffer[64];

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* golf_key_buffer() { return keyBuffer; }

// 1 when the game takes the key, 0 when it is left to the browser.
// `modifiers`: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta, 16 AltGr.
EMSCRIPTEN_KEEPALIVE int golf_key_taken(int modifiers) {
  keyBuffer[sizeof keyBuffer - 1] = '\0';
  return golf::keydown::fromKey(keyBuffer,
                                golf::keydown::Modifiers::fromBits(modifiers))
             ? 1
             : 0;
}
}
