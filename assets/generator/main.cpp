// samplegen: makes the game's sound samples.
//   samplegen list                   the effects it can make
//   samplegen effect NAME OUT.wav    synthesises one effect
//   samplegen voice IN.wav OUT.wav   tidies a spoken line into a sample
#include <cstdio>
#include <string>
#include <string_view>

#include "assets/generator/Dsp.h"
#include "assets/generator/Effects.h"
#include "assets/generator/Voice.h"
#include "players/WavFile.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: samplegen list\n"
               "       samplegen effect NAME OUT.wav\n"
               "       samplegen voice IN.wav OUT.wav\n");
  return 2;
}

// Writes one channel at the generator's rate and returns the exit code: 0 when written, 1 after
// printing the error.
int write(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::string error;
  if (!golf::writeWavFile(path, samples, golf::samplegen::kSampleRate, 1,
                          &error)) {
    std::fprintf(stderr, "samplegen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace golf::samplegen;
  // Without arguments the command is empty, matches nothing below and ends at usage().
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "list" && argc == 2) {
    for (const Effect& effect : effects()) {
      // A string_view need not end in a null byte, so each length is passed as the precision,
      // which printf takes as an int. Names are padded to ten columns.
      std::printf("%-10.*s %.*s\n", int(effect.name.size()), effect.name.data(),
                  int(effect.sound.size()), effect.sound.data());
    }
    return 0;
  }
  if (command == "effect" && argc == 4) {
    const Effect* effect = findEffect(argv[2]);
    // The name is checked before anything is synthesised or written, so an unknown one leaves the
    // output path alone.
    if (effect == nullptr) {
      std::fprintf(stderr, "samplegen: no effect called %s\n", argv[2]);
      return 1;
    }
    return write(argv[3], effect->make());
  }
  if (command == "voice" && argc == 4) {
    std::string error;
    const auto spoken = golf::readWavFile(argv[2], &error);
    if (!spoken) {
      std::fprintf(stderr, "samplegen: %s\n", error.c_str());
      return 1;
    }
    return write(argv[3], tidyVoice(*spoken));
  }
  // A known command with the wrong number of arguments ends here too, with exit code 2 instead of
  // the 1 used for failed work.
  return usage();
}
