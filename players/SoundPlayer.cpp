// The sound player the games start for their samples, installed under the
// names wplay, plany and nusound: `wplay /q golf.wav`. Options are accepted
// and ignored; the one file is played through the project's audio output to
// its end.
//
// `wplay --probe` plays nothing: it only opens the audio output and closes
// it again, so that a launcher can tell the player beforehand that the
// meters will be silent. When the output cannot be opened, the reason is
// its one line of standard output.
//
// The sound is played to its end: the player returns once the output has
// played everything written, so that the game, which waits for it, goes on
// after the sample has been heard. It is written in periods of about 50 ms,
// long enough for the longest blocks an audio server takes (a quantum of
// 8192 frames at 44.1 kHz is 186 ms, and a period a quarter of that keeps
// up with it); nothing here needs the sound to be heard sooner. A server
// that stalls for a moment only holds the sound up; an output that has gone
// away (an audio server that was stopped) ends it within about a second
// with status 3.
// KAVRIN_AUDIO_BUFFER_MS gives it a buffer of that many milliseconds, as it
// does the games' speaker.
//
// Exit status: 0 played (or opened), 1 the file cannot be read or is not
// PCM WAV, 2 no file or more than one named, 3 no audio output, or the
// output failed while playing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/audio/PcmOutput.h"
#include "platform/linux/audio/PcmOutputWriter.h"
#include "platform/linux/audio/SpeakerClock.h"
#include "players/WavFile.h"

namespace {

constexpr unsigned periodsPerSecond = 20;

int complain(const std::string& program, const std::string& message,
             int status) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
  return status;
}

std::string baseName(const char* path) {
  std::string name = path == nullptr ? "" : path;
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "-x" and the DOS-style "/q", "/v:10" are options. An argument that starts
// with "/" but has a second "/" or ends in ".wav" is an absolute file name.
bool isOption(const std::string& argument) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  const bool wavName = argument.size() >= 4 &&
                       argument.compare(argument.size() - 4, 4, ".wav") == 0;
  return argument.find('/', 1) == std::string::npos && !wavName;
}

// The device may have settled on another rate or channel count than the
// file's: mix or split the channels and resample linearly.
golf::WavSound fitToOutput(const golf::WavSound& sound,
                           const golf::PcmOutput& output) {
  const unsigned rate = output.sampleRate();
  const unsigned channels = output.channels();
  if (rate == sound.sampleRate && channels == sound.channels) return sound;
  golf::WavSound fitted;
  fitted.sampleRate = rate;
  fitted.channels = channels;
  fitted.bitsPerSample = 16;
  const std::size_t inFrames = sound.frameCount();
  if (inFrames == 0 || rate == 0 || channels == 0) return fitted;
  const std::size_t outFrames =
      std::size_t(double(inFrames) * rate / sound.sampleRate);
  fitted.samples.resize(outFrames * channels);
  auto at = [&](std::size_t frame, unsigned channel) {
    const unsigned c = std::min(channel, sound.channels - 1);
    if (channels == 1 && sound.channels == 2) {
      return (double(sound.samples[frame * 2]) + sound.samples[frame * 2 + 1]) /
             2;
    }
    return double(sound.samples[frame * sound.channels + c]);
  };
  for (std::size_t f = 0; f < outFrames; ++f) {
    const double pos = double(f) * sound.sampleRate / rate;
    const std::size_t i = std::min(std::size_t(pos), inFrames - 1);
    const std::size_t j = std::min(i + 1, inFrames - 1);
    const double t = pos - double(i);
    for (unsigned c = 0; c < channels; ++c) {
      fitted.samples[f * channels + c] =
          std::int16_t(std::lround(at(i, c) * (1 - t) + at(j, c) * t));
    }
  }
  return fitted;
}

bool play(const golf::WavSound& sound, golf::PcmOutput& output) {
  golf::PcmOutputWriter writer(output, golf::monotonicSpeakerClock());
  if (writer.write(sound.samples.data(), sound.frameCount()) !=
      golf::PcmWrite::Written) {
    return false;
  }
  return writer.drain();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = baseName(argc > 0 ? argv[0] : "wplay");
  // Other options are ignored with it, as always.
  if (std::find(argv + 1, argv + argc, std::string("--probe")) != argv + argc) {
    std::string error;
    if (golf::PcmOutput::open(22050, 1, &error)) return 0;
    std::printf("%s\n", error.c_str());
    return 3;
  }
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!isOption(argv[i])) files.emplace_back(argv[i]);
  }
  if (files.size() != 1) {
    return complain(program, "usage: " + program + " [options] file.wav", 2);
  }
  std::string error;
  const auto sound = golf::readWavFile(files[0], &error);
  if (!sound) return complain(program, error, 1);

  auto output =
      golf::PcmOutput::open(sound->sampleRate, sound->channels, &error,
                            golf::PcmOutput::bufferFromEnvironment(),
                            std::max(sound->sampleRate / periodsPerSecond, 1u));
  if (!output) {
    return complain(program, "no audio output: " + error, 3);
  }
  if (!play(fitToOutput(*sound, *output), *output)) {
    return complain(program,
                    "the audio output failed while playing " + files[0], 3);
  }
  return 0;
}
