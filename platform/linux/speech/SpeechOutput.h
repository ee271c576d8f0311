// The game's words through the speech server (speech-dispatcher, reached
// with libspeechd at the address it takes from the environment,
// SPEECHD_ADDRESS, started by libspeechd when none runs yet), so that the
// player's own voice, rate and language settings apply.
//
// Everything is sent from a thread of its own: a call here only hands the
// words over and never waits for the server. A server that cannot be
// reached leaves the game silent; one that goes away is reached once more,
// and when that fails too the game goes on silent.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace golf {

class SpeechOutput {
 public:
  // Connects at once, on the speech thread, as `client` (the program's
  // name, as the server lists its clients).
  explicit SpeechOutput(const std::string& client);
  ~SpeechOutput();
  SpeechOutput(const SpeechOutput&) = delete;
  SpeechOutput& operator=(const SpeechOutput&) = delete;

  // Cancels what is being said, then says `text` (lines parted by "\n").
  // Words handed over earlier and not sent yet are dropped: they are stale.
  void say(std::string text);
  // Cancels what is being said, then names one character (a blank as
  // "space"); characters typed quickly are each said in their turn.
  void sayCharacter(std::string character);
  // Cancels what is being said and drops whatever is not sent yet.
  void cancel();

  struct Channel;

 private:
  std::shared_ptr<Channel> channel_;
  std::thread thread_;
};

}  // namespace golf
