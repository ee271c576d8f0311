// The meters' note timing in the browser: one rising and falling sweep of
// each meter's ladder through ToneOutput on the web backend, first on an
// idle page and then with the main thread loaded. The page (bench.js)
// measures each sweep on the audio clock and in the rendered audio, against
// the same description of the meters (bench-meters.js).
#include <emscripten.h>

#include <chrono>
#include <vector>

#include "core/ConsoleScreen.h"
#include "core/Keyboard.h"
#include "core/MeterNotes.h"
#include "core/ToneOutput.h"
#include "platform/web/WebMain.h"

namespace {

// clang-format off
EM_JS(void, bench_mark, (int sweep, int loaded, int begin), {
  golfBench.mark(sweep, loaded !== 0, begin !== 0);
});
// clang-format on

// Sweep `which` is the ladder of golf::meterLadders[which].
void sweep(golf::Platform& platform, golf::Keyboard& keyboard,
           golf::ToneOutput& tones, int which, bool loaded) {
  const golf::MeterDescription& ladder =
      *golf::meterLadders[static_cast<std::size_t>(which)];
  // From silence, as a meter starts after its cue notes.
  keyboard.waitUntil(platform.now() + std::chrono::milliseconds(300));
  bench_mark(which, loaded ? 1 : 0, 1);
  for (int note : golf::meterSweep(ladder)) {
    tones.playMusic(golf::meterNoteMusic(ladder, note));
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
      for (int which = 0;
           which < static_cast<int>(std::size(golf::meterLadders)); ++which) {
        sweep(platform, keyboard, tones, which, loaded);
      }
    }
  });
}
