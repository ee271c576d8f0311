// The samples that come with the game: all there, playable by the project's
// player, short enough for a game that waits for each, and made by the
// recipe in the repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "assets/Shell.h"
#include "players/WavFile.h"
#include "support/Samples.h"

namespace golf {
namespace {

namespace fs = std::filesystem;
using testing::sampleNames;

fs::path samplePath(const std::string& name) {
  return fs::path(testing::sourceDir()) / "assets" / "samples" /
         (name + ".wav");
}

// The loudness of the loudest 50 ms of the sound, 0 to 1.
double loudestWindowRms(const WavSound& sound) {
  const std::size_t window = sound.sampleRate / 20;
  double best = 0;
  for (std::size_t start = 0; start + window <= sound.samples.size();
       start += window / 2) {
    double sum = 0;
    for (std::size_t i = start; i < start + window; ++i) {
      const double s = sound.samples[i] / 32768.0;
      sum += s * s;
    }
    best = std::max(best, std::sqrt(sum / double(window)));
  }
  return best;
}

TEST(Samples, EveryOneIsShortAudibleSixteenBitMonoPcm) {
  for (const std::string& name : sampleNames()) {
    SCOPED_TRACE(name);
    std::string error;
    const auto sound = readWavFile(samplePath(name).string(), &error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->bitsPerSample, 16u);
    EXPECT_EQ(sound->channels, 1u);
    EXPECT_EQ(sound->sampleRate, 22050u);
    EXPECT_GT(sound->seconds(), 0.05);
    EXPECT_LT(sound->seconds(), 3.0);
    // Not silent, and loud enough to be heard beside the others.
    EXPECT_GT(loudestWindowRms(*sound), 0.05);
    // The last sample is quiet, so the end does not click.
    EXPECT_LT(std::abs(sound->samples.back()), 328);
  }
}

TEST(Samples, AllTogetherStayUnderOneMebibyte) {
  std::uintmax_t total = 0;
  for (const std::string& name : sampleNames()) {
    total += fs::file_size(samplePath(name));
  }
  EXPECT_LT(total, 1024u * 1024u);
}

// The directory holds exactly the samples the launcher links into the game
// directory.
TEST(Samples, DirectoryHoldsTheSamplesTheLauncherLinks) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(
           fs::path(testing::sourceDir()) / "assets" / "samples")) {
    found.push_back(entry.path().stem().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> linked = sampleNames();
  std::sort(linked.begin(), linked.end());
  EXPECT_EQ(found, linked);
}

std::vector<std::string> listedEffects() {
  const auto listing = testing::runShell(
      testing::quoted(testing::binDir() + "/samplegen") + " list");
  EXPECT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> names;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

// The voices assets/make-samples speaks: its lines "name|voice|...".
std::vector<std::string> recipeVoices() {
  std::ifstream recipe(testing::sourceDir() + "/assets/make-samples");
  std::vector<std::string> names;
  for (std::string line; std::getline(recipe, line);) {
    const auto quote = line.find_first_not_of(' ');
    const auto bar = line.find('|');
    if (quote == std::string::npos || line[quote] != '"' ||
        bar == std::string::npos) {
      continue;
    }
    names.push_back(line.substr(quote + 1, bar - quote - 1));
  }
  return names;
}

// Every sample has its recipe: an effect of the generator or a voice of
// the speech synthesiser, and none both.
TEST(Samples, EachIsAnEffectOrAVoiceOfTheRecipe) {
  const std::vector<std::string> effects = listedEffects();
  const std::vector<std::string> voices = recipeVoices();
  ASSERT_FALSE(voices.empty());
  for (const std::string& name : sampleNames()) {
    const bool effect =
        std::find(effects.begin(), effects.end(), name) != effects.end();
    const bool voice =
        std::find(voices.begin(), voices.end(), name) != voices.end();
    EXPECT_NE(effect, voice) << name;
  }
  EXPECT_EQ(effects.size() + voices.size(), sampleNames().size());
}

TEST(Samples, GeneratorRemakesEveryEffectByteForByte) {
  const std::vector<std::string> effects = listedEffects();
  ASSERT_FALSE(effects.empty());
  testing::TempDir dir;
  for (const std::string& name : effects) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(sampleNames().begin(), sampleNames().end(), name),
              sampleNames().end());
    const std::string first = (dir.path() / (name + "1.wav")).string();
    const std::string second = (dir.path() / (name + "2.wav")).string();
    const std::string generator =
        testing::quoted(testing::binDir() + "/samplegen");
    const auto run = testing::runShell(
        generator + " effect " + name + " " + testing::quoted(first) + " && " +
        generator + " effect " + name + " " + testing::quoted(second));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = testing::readFile(first);
    EXPECT_GT(bytes.size(), 44u);
    EXPECT_TRUE(bytes == testing::readFile(second)) << "not deterministic";
    // The committed file is what the recipe makes today.
    EXPECT_TRUE(bytes == testing::readFile(samplePath(name)))
        << "assets/samples/" << name
        << ".wav differs from the generator: run assets/make-samples effects";
  }
}

TEST(Samples, GeneratorRefusesAnUnknownEffect) {
  testing::TempDir dir;
  const auto run = testing::runShell(
      testing::quoted(testing::binDir() + "/samplegen") + " effect bogus " +
      testing::quoted((dir.path() / "x.wav").string()));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "samplegen: no effect called bogus\n");
  EXPECT_FALSE(fs::exists(dir.path() / "x.wav"));
}

TEST(Samples, VoiceTidyingCutsSilenceAndRaisesTheLevel) {
  // A quiet tone with half a second of silence on each side, at another
  // rate and in stereo, as a speech synthesiser might give it.
  testing::TempDir dir;
  std::vector<std::int16_t> stereo;
  const unsigned rate = 44100;
  for (unsigned i = 0; i < rate * 3 / 2; ++i) {
    const bool speaking = i >= rate / 2 && i < rate;
    const auto v = std::int16_t(
        speaking ? std::lround(1000 * std::sin(i * 2 * 3.14159265 * 440 / rate))
                 : 0);
    stereo.push_back(v);
    stereo.push_back(v);
  }
  const std::string in = (dir.path() / "spoken.wav").string();
  const std::string out = (dir.path() / "voice.wav").string();
  ASSERT_TRUE(writeWavFile(in, stereo, rate, 2, nullptr));
  const auto run = testing::runShell(
      testing::quoted(testing::binDir() + "/samplegen") + " voice " +
      testing::quoted(in) + " " + testing::quoted(out));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto voice = readWavFile(out, nullptr);
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->sampleRate, 22050u);
  EXPECT_EQ(voice->channels, 1u);
  // Half a second of tone and 10 ms of margin on each side.
  EXPECT_NEAR(voice->seconds(), 0.52, 0.01);
  const auto peak =
      std::max_element(voice->samples.begin(), voice->samples.end(),
                       [](int a, int b) { return std::abs(a) < std::abs(b); });
  EXPECT_NEAR(std::abs(*peak), 0.9 * 32767, 300);
}

}  // namespace
}  // namespace golf
