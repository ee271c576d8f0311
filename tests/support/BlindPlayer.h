// A player on the fake platform who does not see the screen: it acts only
// on what the program says (the Screen utterances) and on a meter's
// beginning (it hears the cues), never on the cells.
//
// At each wait for an answer it looks for the last question it knows among
// the lines said since its last answer, and gives that question's answer.
// A wait with no such question said (or with it said more than once) is a
// fault: the player would not have known what to do. It then gives no key,
// so the run ends there (ScriptExhausted).
#pragma once

#include <cctype>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace golf::testing {

class BlindPlayer {
 public:
  struct Answer {
    std::string question;  // a phrase of the line that asks it
    std::function<void(BlindPlayer&)> give;
  };
  // How many sounding notes from the meter's beginning (its three cues
  // included) the player lets go by before its key.
  using MeterPlan = std::function<int(BlindPlayer&)>;

  BlindPlayer(FakePlatform& fake, std::vector<Answer> answers, MeterPlan meter)
      : fake_(fake), answers_(std::move(answers)), meter_(std::move(meter)) {
    fake_.onInputWanted = [this](FakePlatform&, const InputWanted& wanted) {
      act(wanted);
    };
  }
  BlindPlayer(const BlindPlayer&) = delete;
  BlindPlayer& operator=(const BlindPlayer&) = delete;

  // --- For the answers -------------------------------------------------
  void type(const std::string& key) { fake_.type(key); }
  void typeLine(const std::string& text) {
    fake_.typeText(text);
    fake_.type("\r");
  }
  // The whole number said right after `phrase` in the latest line since
  // the last answer that holds it.
  std::optional<int> numberAfter(const std::string& phrase) const {
    for (auto line = heard_.rbegin(); line != heard_.rend(); ++line) {
      const std::size_t at = line->find(phrase);
      if (at == std::string::npos) continue;
      std::size_t i = at + phrase.size();
      while (i < line->size() && (*line)[i] == ' ') ++i;
      if (i == line->size() || !std::isdigit((*line)[i])) return std::nullopt;
      int value = 0;
      while (i < line->size() && std::isdigit((*line)[i])) {
        value = value * 10 + ((*line)[i++] - '0');
      }
      return value;
    }
    return std::nullopt;
  }
  bool heardSinceAnswer(const std::string& phrase) const {
    for (const std::string& line : heard_) {
      if (line.find(phrase) != std::string::npos) return true;
    }
    return false;
  }

  // --- For the test ----------------------------------------------------
  const std::vector<std::string>& faults() const { return faults_; }
  int answersGiven() const { return answers_given_; }
  int metersPlayed() const { return meters_; }
  // The last lines heard and answers given, for a failure's message.
  std::string transcript(std::size_t last = 40) const {
    std::string text;
    const std::size_t from = log_.size() > last ? log_.size() - last : 0;
    for (std::size_t i = from; i < log_.size(); ++i) text += log_[i] + "\n";
    return text;
  }

 private:
  void listen() {
    const std::vector<Utterance>& said = fake_.utterances();
    for (; seen_ < said.size(); ++seen_) {
      if (said[seen_].kind != SpeechKind::Screen) continue;
      for (const std::string& line : said[seen_].lines) {
        heard_.push_back(line);
        log_.push_back("  heard: " + line);
      }
    }
  }

  void act(const InputWanted& wanted) {
    listen();
    if (wanted.kind == InputKind::Meter) {
      ++meters_;
      const int notes = meter_(*this);
      log_.push_back("  meter: key after " + std::to_string(notes) + " notes");
      fake_.keyDuringNote(notes, " ");
      return;
    }
    // Keys of an answer still on their way (a typed line): no new question.
    if (!fake_.scriptDone()) return;
    const Answer* known = nullptr;
    std::size_t latest = 0;
    for (const Answer& answer : answers_) {
      for (std::size_t i = 0; i < heard_.size(); ++i) {
        if (heard_[i].find(answer.question) == std::string::npos) continue;
        if (known == nullptr || i >= latest) {
          known = &answer;
          latest = i;
        }
      }
    }
    if (known == nullptr) {
      faults_.push_back("a wait for an answer with no question said after " +
                        std::to_string(answers_given_) + " answers");
      return;
    }
    int times = 0;
    for (const std::string& line : heard_) {
      if (line.find(known->question) != std::string::npos) ++times;
    }
    if (times != 1) {
      faults_.push_back("\"" + known->question + "\" said " +
                        std::to_string(times) + " times before its answer");
    }
    log_.push_back("answer to: " + known->question);
    known->give(*this);
    ++answers_given_;
    heard_.clear();
  }

  FakePlatform& fake_;
  std::vector<Answer> answers_;
  MeterPlan meter_;
  std::size_t seen_ = 0;
  std::vector<std::string> heard_;  // since the last answer
  std::vector<std::string> log_;
  std::vector<std::string> faults_;
  int answers_given_ = 0;
  int meters_ = 0;
};

}  // namespace golf::testing
