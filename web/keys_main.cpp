// The game's key policy for the page's main thread, which must decide at
// once whether a keydown is the program's (and keep it from the browser)
// while the program itself runs in a worker.
#include <emscripten.h>

#include <cstddef>

#include "platform/web/KeyDown.h"

namespace {

// The page writes KeyboardEvent.key here (UTF-8) before golf_key_taken.
char keyBuffer[64];
// golf_named_keys writes the names of the key table here.
char namesBuffer[256];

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

// The names of the named keys the game takes (its key table), one a line:
// for the page's tests, which split the keys they try by it.
EMSCRIPTEN_KEEPALIVE const char* golf_named_keys() {
  std::size_t at = 0;
  auto put = [&](char c) {
    if (at + 1 < sizeof namesBuffer) namesBuffer[at++] = c;
  };
  for (const golf::keydown::NamedKey& row : golf::keydown::namedKeys()) {
    if (at > 0) put('\n');
    for (char c : row.name) put(c);
  }
  namesBuffer[at] = '\0';
  return namesBuffer;
}
}
