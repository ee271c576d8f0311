// kavrin started with KAVRIN_SPEAK=1 in a terminal, against a speech
// server of the test's own (SPEECHD_ADDRESS): from the title to the first
// shot report it says each screen's words at its wait, in order, echoes
// the name as it is typed, and from the meter's beginning to its end the
// server is sent nothing but the cancel of what was being said.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "acceptance/Installation.h"
#include "support/SsipListener.h"

namespace golf::acceptance {
namespace {

using golf::testing::shellQuoted;
using golf::testing::SsipListener;
using namespace std::chrono_literals;

class SpokenTerminal : public AtTheTerminal {
 protected:
  void SetUp() override {
    AtTheTerminal::SetUp();
    if (IsSkipped()) return;
    socketDir_.emplace("ssip");
    server_.emplace(socketDir_->path() / "speechd.sock");
  }
  void TearDown() override {
    AtTheTerminal::TearDown();  // the program first, then its server
    server_.reset();
  }
  void start(const std::string& program) {
    installation().writeConfig("wplay /q\r\n");
    // Nothing is started in the server's place should it not answer.
    installation().start(program,
                         "KAVRIN_SPEAK=1 SPEECHD_CMD=/bin/false "
                         "SPEECHD_ADDRESS=" +
                             shellQuoted(server_->address()));
  }
  // Until the server has been sent `what` (besides its settings).
  bool heard(const std::string& what) {
    return server_->waitFor([&](const auto&) {
      for (const std::string& said : server_->said()) {
        if (said == what) return true;
      }
      return false;
    });
  }
  // Sends `key` and waits until the last thing said begins with `next`,
  // as a player who hears the game answers it: a key sent once its wait
  // has spoken is never lost to the wait's type-ahead flush.
  bool answer(const std::string& key, const std::string& next) {
    const std::size_t before = server_->said().size();
    pane().sendKeys({key});
    return server_->waitFor([&](const auto&) {
      const std::vector<std::string> said = server_->said();
      return said.size() > before && said.back().starts_with(next);
    });
  }
  std::optional<ScratchDir> socketDir_;
  std::optional<SsipListener> server_;
};

TEST_F(SpokenTerminal, KavrinSaysEachScreenFromTheTitleToTheFirstShotReport) {
  start("kavrin");
  ASSERT_TRUE(heard("SPEAK kavrin\nWould You Like Instructions? <Y/N>"))
      << pane().screen();
  const std::pair<const char*, const char*> keys[] = {
      {"n", "SPEAK What Is Your Name"},
      {"A", "CHAR A"},
      {"n", "CHAR n"},
      {"n", "CHAR n"},
      {"Enter", "SPEAK What Is Your Handicap Ann"},
      {"1", "CHAR 1"},
      {"0", "CHAR 0"},
      {"Enter", "SPEAK Difficulties At Golf"},
      {"3", "SPEAK Please Pick A Course"},
      {"1", "SPEAK You Are At No. 1 Tee"},
      {"1", "SPEAK 1\nChoose I For Iron Or W For Wood"},
  };
  for (const auto& [key, next] : keys) {
    ASSERT_TRUE(answer(key, next))
        << "after " << key << ", " << next << " was not said\n"
        << pane().screen();
  }

  // The meter begins with the cancel; its key comes once the cues (1.6 s)
  // are over, well inside the ladder's first sweep.
  const std::size_t beforeMeter = server_->received().size();
  pane().sendKeys({"w"});
  ASSERT_TRUE(
      server_->waitFor([&](const auto& r) { return r.size() > beforeMeter; }));
  const std::vector<SsipListener::Received> atMeter = server_->received();
  EXPECT_EQ(atMeter.back().what, "CANCEL SELF");
  std::this_thread::sleep_for(2500ms);
  const SsipListener::Clock::time_point keyAt = SsipListener::Clock::now();
  pane().sendKeys({"Space"});
  ASSERT_TRUE(pane().waitForCells(2, 1, U" Shot Went")) << pane().screen();
  ASSERT_TRUE(server_->waitFor([&](const auto& r) {
    return r.back().what.starts_with("SPEAK") &&
           r.back().what.find("Shot Went") != std::string::npos;
  }));

  const std::vector<SsipListener::Received> all = server_->received();
  // From the meter's cancel to its key nothing was sent; then the report.
  ASSERT_GT(all.size(), atMeter.size());
  EXPECT_GE(all[atMeter.size()].at, keyAt)
      << all[atMeter.size()].what << " was sent during the meter";
  std::vector<std::string> afterMeter;
  for (std::size_t i = atMeter.size(); i < all.size(); ++i) {
    if (!all[i].what.starts_with("SET ")) afterMeter.push_back(all[i].what);
  }
  ASSERT_EQ(afterMeter.size(), 2u);
  EXPECT_EQ(afterMeter[0], "CANCEL SELF");
  EXPECT_TRUE(afterMeter[1].starts_with("SPEAK 1 WOOD\nShot Went "))
      << afterMeter[1];

  // What was said, in order: each screen once, the name and the handicap
  // as they were typed, every word of a screen after a cancel.
  std::vector<std::string> words;
  for (const std::string& said : server_->said()) {
    if (said != "CANCEL SELF") words.push_back(said);
  }
  const std::vector<std::string> start{
      "SPEAK kavrin\nWould You Like Instructions? <Y/N>",
      "SPEAK What Is Your Name\n***** Enter Your Name And Strike Enter *****",
      "CHAR A",
      "CHAR n",
      "CHAR n",
      "SPEAK What Is Your Handicap Ann\n"
      "***** Enter Your Handicap And Strike Enter *****",
      "CHAR 1",
      "CHAR 0",
  };
  std::string list;
  for (const std::string& w : words) list += w + "\n--\n";
  ASSERT_GE(words.size(), start.size() + 5) << list;
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 8), start);
  EXPECT_TRUE(words[8].starts_with("SPEAK Difficulties At Golf")) << words[8];
  EXPECT_TRUE(words[9].starts_with("SPEAK Please Pick A Course")) << words[9];
  EXPECT_TRUE(
      words[10].starts_with("SPEAK You Are At No. 1 Tee\n"
                            "Distance 501 Yards\nPar 5\n"))
      << words[10];
  std::size_t cancels = 0;
  for (const std::string& said : server_->said()) {
    if (said == "CANCEL SELF") ++cancels;
  }
  EXPECT_EQ(cancels, words.size() + 1) << "one before each, one at the meter";

  // The transcript, for the record: when each thing reached the server,
  // from the first.
  for (const SsipListener::Received& r : all) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        r.at - all.front().at);
    std::string what = r.what;
    for (char& c : what) {
      if (c == '\n') c = '|';
    }
    std::printf("%7lld ms  %s\n", static_cast<long long>(ms.count()),
                what.c_str());
  }

  pane().sendKeys({"Escape"});
  ASSERT_TRUE(heard(
      "SPEAK Press y to exit game s to shell to dos or r to return to game"));
  pane().sendKeys({"y"});
  EXPECT_TRUE(installation().waitForExit(0)) << pane().screen();
}

}  // namespace
}  // namespace golf::acceptance
