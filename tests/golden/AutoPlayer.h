// A fake platform that plays a whole session by itself, from a seed: at
// every key wait the script has run out at, it answers what the program
// says it waits for (a key of the answers, typed text, any key), now and
// then with a recall key, Esc's exit menu or F10's leave question first;
// it stops each meter on a note of its own choosing. Everything the program
// did is written into a transcript: every screen it waited at, every tone,
// command line, meter call, utterance and file. Two builds that play a seed
// alike give the same transcript to the byte.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace golf::testing {

// A screen's text the player answers on its own way (the course to play,
// the end of a round), and the key it gives there.
struct ScreenAnswer {
  std::string text;  // anywhere on the screen
  std::string key;
};

class AutoPlayer : public FakePlatform {
 public:
  struct Choices {
    std::uint64_t seed = 1;
    // The session ends (the script runs out) after so many key waits.
    int longestSession = 6000;
    // Typed at a text entry (a name, a handicap, a distance), one by lot.
    std::vector<std::string> entries{"12"};
    std::vector<ScreenAnswer> answers;
    // Keys never given by lot at a choice: the ones that end the session
    // early (they are still given through `answers`).
    std::vector<std::string> avoided;
    // After so many key waits, the way out: its first key where the wait
    // offers it (Esc anywhere), its second at the next wait.
    int endAfterWaits = 0;
    std::vector<std::string> ending;
  };

  explicit AutoPlayer(Choices choices);

  // Runs a program on it until it ends or its session is over.
  void play(const std::function<void()>& program);
  // What was seen, heard and kept, in order; and its 64-bit digest.
  std::string transcript() const;
  std::uint64_t digest() const;
  int keyWaits() const { return keyWaits_; }

  void inputWanted(const InputWanted& wanted) override;
  void waitForKey(std::optional<TimePoint> deadline) override;
  void startTone(int frequencyHz, int counts, TimePoint endsAt) override;

 private:
  std::uint64_t draw(std::uint64_t below);
  void answer();
  void answerChoice(const std::vector<std::string>& keys);
  std::string screenAnswer() const;
  void writeScreen();

  Choices choices_;
  std::uint64_t state_;
  InputWanted wanted_;
  // The key a recall, the exit menu or the leave question is answered
  // with at the next choice that offers it ("r", "n"); empty for none.
  std::string followUp_;
  int keyWaits_ = 0;
  int notesSinceStop_ = 0;
  std::ostringstream log_;
};

}  // namespace golf::testing
