#include "core/ToneOutput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Keyboard.h"

namespace golf {

namespace {

// The highest octave, C to B, in Hz.
constexpr std::array<int, 12> topOctave{4186, 4435, 4699, 4978, 5274, 5588,
                                        5920, 6272, 6645, 7040, 7459, 7902};
// Semitones of the note letters A to G.
constexpr std::array<int, 7> letterSemitone{9, 11, 0, 2, 4, 5, 7};

int unitsToCounts(int units) { return units + units / 2; }

int noteUnits(int length, int tempo) { return 96000 / (tempo * length); }

class MusicReader {
 public:
  explicit MusicReader(std::string_view text) : text_(text) {}

  void skipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool done() {
    skipBlanks();
    return at_ >= text_.size();
  }
  char letter() {
    skipBlanks();
    return static_cast<char>(
        std::toupper(static_cast<unsigned char>(text_[at_++])));
  }
  bool peek(char c) {
    skipBlanks();
    return at_ < text_.size() && text_[at_] == c;
  }
  void skip() { ++at_; }
  std::optional<int> number() {
    skipBlanks();
    if (at_ >= text_.size() ||
        !std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      return std::nullopt;
    }
    int value = 0;
    while (at_ < text_.size() &&
           std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      value = std::min(value * 10 + (text_[at_] - '0'), 1000);
      ++at_;
    }
    return value;
  }
  int numberIn(char command, int low, int high) {
    auto value = number();
    if (!value || *value < low || *value > high) {
      throw std::invalid_argument(
          "music string: " + std::string(1, command) + " needs a number from " +
          std::to_string(low) + " to " + std::to_string(high));
    }
    return *value;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

int pitchHz(int octave, int semitone) {
  const int top = topOctave.at(static_cast<std::size_t>(semitone));
  const int shift = 6 - octave;
  if (shift <= 0) return top;
  // Halves round up: the last bit shifted out is added back.
  return (top >> shift) + ((top >> (shift - 1)) & 1);
}

NoteCounts noteCounts(int length, int tempo) {
  const int units = noteUnits(length, tempo);
  return NoteCounts{unitsToCounts(std::max(7 * units / 8, 1)),
                    unitsToCounts(units / 8)};
}

int restCounts(int length, int tempo) {
  return unitsToCounts(noteUnits(length, tempo));
}

int toneTicksToCounts(float durationTicks) {
  const auto units =
      static_cast<int>(std::nearbyint(static_cast<double>(durationTicks) * 22));
  return unitsToCounts(std::max(units, 0));
}

ToneOutput::ToneOutput(Platform& platform, Keyboard& keyboard)
    : platform_(platform), keyboard_(keyboard) {}

void ToneOutput::resetMusicState() { state_ = MusicState{}; }

TimePoint ToneOutput::startPart(int frequencyHz, int soundCounts,
                                int totalCounts) {
  // Each note is a step: the leave key may be taken while waiting for it.
  const TimePoint queuedEnd = anchor_ + countsToTime(queuedCounts_);
  keyboard_.waitUntil(queuedEnd);
  // Back to back with what is queued: a wake-up a few counts late (a busy
  // machine) only shortens this note, so the sweep keeps its length; a
  // speaker that schedules ahead plays even a later one whole. When the
  // queue ended long ago (the leave question ran, a sample played), the
  // note starts now instead.
  constexpr std::int64_t catchUpCounts = 6;
  const TimePoint now = platform_.now();
  const TimePoint lead = platform_.toneLead();
  if (now > queuedEnd + std::max(countsToTime(catchUpCounts), lead)) {
    anchor_ = now;
    queuedCounts_ = 0;
    ++restarts_;
  }
  const std::int64_t soundEnd = queuedCounts_ + soundCounts;
  // Its sound starts where it is queued, but no earlier than the speaker
  // can still put it.
  lastPartStartedAt_ =
      std::max(anchor_ + countsToTime(queuedCounts_), now - lead);
  platform_.startTone(frequencyHz, soundCounts,
                      anchor_ + countsToTime(soundEnd));
  queuedCounts_ += totalCounts;
  return anchor_ + countsToTime(soundEnd - 1);
}

void ToneOutput::playMusic(std::string_view text) {
  MusicReader reader(text);
  std::optional<TimePoint> lastCount;
  auto playNote = [&](int octave, int semitone, int length) {
    const NoteCounts counts = noteCounts(length, state_.tempo);
    lastCount = startPart(pitchHz(octave, semitone), counts.sound,
                          counts.sound + counts.gap);
  };
  auto playRest = [&](int length) {
    const int counts = restCounts(length, state_.tempo);
    lastCount = startPart(0, counts, counts);
  };

  while (!reader.done()) {
    const char command = reader.letter();
    if (command == 'O') {
      state_.octave = reader.numberIn('O', 0, 6);
    } else if (command == 'L') {
      state_.defaultLength = reader.numberIn('L', 1, 64);
    } else if (command == 'N') {
      const int note = reader.numberIn('N', 0, 84);
      if (note == 0) {
        playRest(state_.defaultLength);
      } else {
        playNote((note - 1) / 12, (note - 1) % 12, state_.defaultLength);
      }
    } else if (command >= 'A' && command <= 'G') {
      int semitone = letterSemitone[static_cast<std::size_t>(command - 'A')];
      int octave = state_.octave;
      if (reader.peek('+') || reader.peek('#')) {
        reader.skip();
        ++semitone;
      } else if (reader.peek('-')) {
        reader.skip();
        --semitone;
      }
      if (semitone > 11) {
        semitone -= 12;
        octave = std::min(octave + 1, 6);
      } else if (semitone < 0) {
        semitone += 12;
        octave = std::max(octave - 1, 0);
      }
      int length = state_.defaultLength;
      if (auto own = reader.number()) {
        if (*own < 1 || *own > 64) {
          throw std::invalid_argument("music string: note length out of range");
        }
        length = *own;
      }
      playNote(octave, semitone, length);
    } else {
      throw std::invalid_argument("music string: unknown command " +
                                  std::string(1, command));
    }
  }
  // Back to the caller on the last count of the last note; its gap runs on.
  if (lastCount) keyboard_.waitUntil(*lastCount);
}

void ToneOutput::playTone(float frequencyHz, float durationTicks) {
  const int counts = toneTicksToCounts(durationTicks);
  startPart(static_cast<int>(std::lround(frequencyHz)), counts, counts);
}

}  // namespace golf
