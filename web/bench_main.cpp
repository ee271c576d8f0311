// The meters' note timing in the browser: one rising and falling swing
// sweep and one putt sweep through ToneOutput on the web backend, first on
// an idle page and then with the main thread loaded. The page (bench.js)
// measures each sweep on the audio clock and in the rendered audio.
#include <emscripten.h>

#include <chrono>
#include <vector>

#include "core/ConsoleScreen.h"
#include "core/Keyboard.h"
#include "core/ToneOutput.h"
#include "platform/web/WebMain.h"

namespace {

// clang-format off
EM_JS(void, bench_mark, (int sweep, int loaded, int begin), {
  golfBench.mark(sweep, loaded !== 0, begin !== 0);
});
// clang-format on

std::vector<int> upAndDown(int from, int to) {
  std::vector<int> notes;
  for (int n = from; n <= to; ++n) notes.push_back(n);
  for (int n = to - 1; n >= from; --n) notes.push_back(n);
  return notes;
}

void sweep(golf::Platform& platform, golf::Keyboard& keyboard,
           golf::ToneOutput& tones, int which, bool loaded) {
  const char* prefix = which == 0 ? "l64n" : "l32n";
  const std::vector<int> notes =
      which == 0 ? upAndDown(25, 75) : upAndDown(0, 80);
  // From silence, as a meter starts after its cue notes.
  keyboard.waitUntil(platform.now() + std::chrono::milliseconds(300));
  bench_mark(which, loaded ? 1 : 0, 1);
  for (int note : notes) {
    tones.playMusic(prefix + golf::numberText(static_cast<float>(note)));
    keyboard.keyPending();
    keyboard.buttonLatch();
  }
  keyboard.waitUntil(platform.now() + std::chrono::milliseconds(300));
  bench_mark(which, loaded ? 1 : 0, 0);
}

}  // namespace

int main() {
  return golf::runInBrowser("bench", [](golf::Platform& platform) {
    golf::Keyboard keyboard(platform);
    golf::ToneOutput tones(platform, keyboard);
    tones.resetMusicState();
    for (bool loaded : {false, true}) {
      for (int which : {0, 1}) sweep(platform, keyboard, tones, which, loaded);
    }
  });
}
