// The words handed to the speech server, against a server of the test's
// own at the address libspeechd takes from SPEECHD_ADDRESS: what it is
// sent and in which order, a new utterance cancelling the one before, and
// the game never held up by a server that is missing, gone or hung.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/speech/SpeechOutput.h"
#include "support/ScratchDir.h"
#include "support/SsipListener.h"

namespace golf {
namespace {

using golf::testing::ScratchDir;
using golf::testing::SsipListener;
using Said = std::vector<std::string>;

class SpeechOutputTest : public ::testing::Test {
 protected:
  SpeechOutputTest() : dir_("speech") {
    // Nothing is started in the server's place when it cannot be reached.
    setenv("SPEECHD_CMD", "/bin/false", 1);
  }
  ~SpeechOutputTest() override {
    unsetenv("SPEECHD_CMD");
    unsetenv("SPEECHD_ADDRESS");
  }
  SsipListener& listen() {
    listener_ = std::make_unique<SsipListener>(dir_.path() / "speechd.sock");
    setenv("SPEECHD_ADDRESS", listener_->address().c_str(), 1);
    return *listener_;
  }
  // Waits until the server has been sent `count` things besides settings.
  bool saidCount(std::size_t count) {
    return listener_->waitFor(
        [&](const auto&) { return listener_->said().size() >= count; });
  }

  ScratchDir dir_;
  std::unique_ptr<SsipListener> listener_;
};

TEST_F(SpeechOutputTest, EachUtteranceCancelsTheOneBeforeAndIsSaidWhole) {
  SsipListener& server = listen();
  {
    SpeechOutput speech("kavrin");
    speech.say("You Are At No. 1 Tee\nChoose Your Club.");
    ASSERT_TRUE(saidCount(2));
    speech.say(".5 Yards");  // a line that begins with a dot
    ASSERT_TRUE(saidCount(4));
  }
  EXPECT_EQ(
      server.said(),
      (Said{"CANCEL SELF", "SPEAK You Are At No. 1 Tee\nChoose Your Club.",
            "CANCEL SELF", "SPEAK .5 Yards"}));
  // The program is named to the server, and its words are messages.
  const std::vector<SsipListener::Received> received = server.received();
  ASSERT_FALSE(received.empty());
  EXPECT_NE(received.front().what.find(":kavrin:main\""), std::string::npos)
      << received.front().what;
  int priorities = 0;
  for (const auto& r : received) {
    if (r.what == "SET SELF PRIORITY MESSAGE") ++priorities;
  }
  EXPECT_EQ(priorities, 2);
}

TEST_F(SpeechOutputTest, CharactersAreNamedAndACancelIsSentAlone) {
  SsipListener& server = listen();
  SpeechOutput speech("tolvek");
  speech.sayCharacter("A");
  ASSERT_TRUE(saidCount(2));
  speech.sayCharacter(" ");
  ASSERT_TRUE(saidCount(4));
  speech.sayCharacter("\xC3\xA9");  // UTF-8, as the game hands it over
  ASSERT_TRUE(saidCount(6));
  speech.cancel();
  ASSERT_TRUE(saidCount(7));
  EXPECT_EQ(server.said(),
            (Said{"CANCEL SELF", "CHAR A", "CANCEL SELF", "CHAR space",
                  "CANCEL SELF", "CHAR \xC3\xA9", "CANCEL SELF"}));
}

TEST_F(SpeechOutputTest, WithoutAServerTheCallsReturnAndNothingIsSaid) {
  setenv("SPEECHD_ADDRESS",
         ("unix_socket:" + (dir_.path() / "none.sock").string()).c_str(), 1);
  SpeechOutput speech("murzel");
  for (int i = 0; i < 100; ++i) speech.say("Choose Your Club.");
  speech.cancel();
  // Ends without waiting for anything: the test would hang otherwise.
}

TEST_F(SpeechOutputTest, AServerThatGoesAwayIsReachedOnceMore) {
  SsipListener& server = listen();
  SpeechOutput speech("kavrin");
  speech.say("first");
  ASSERT_TRUE(saidCount(2));
  server.dropConnections();
  // The loss is found by the next words; they are said on a new connection.
  ASSERT_TRUE(server.waitFor([&](const auto&) {
    speech.say("second");
    return server.said().back() == "SPEAK second";
  }));
  EXPECT_EQ(server.connectionsAccepted(), 2);
}

TEST_F(SpeechOutputTest, AServerThatNeverAnswersDoesNotHoldTheGameUp) {
  SsipListener& server = listen();
  server.setAnswering(false);
  {
    SpeechOutput speech("kavrin");
    speech.say("never answered");
    for (int i = 0; i < 100; ++i) speech.say("handed over all the same");
    // The end does not wait for the thread that waits for the server.
  }
  EXPECT_TRUE(server.waitFor([](const auto& received) {
    return !received.empty();
  })) << "the connection's first command was sent";
}

}  // namespace
}  // namespace golf
