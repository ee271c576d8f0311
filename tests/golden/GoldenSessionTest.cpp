// Whole sessions played by the auto-player from fixed seeds, each held to
// the digest of its transcript in sessions.txt: every screen at a key wait,
// every tone, command line, meter call, utterance and file of a kavrin round on
// each course, a tolvek and a murzel session. A change that is meant to leave
// the programs as they are leaves these digests as they are.
//
// When one differs on purpose, the failure gives the new line for
// sessions.txt. To see where two builds part, write the transcripts of each
// and compare them:
//   GOLF_TRANSCRIPT_DIR=/tmp/old build/bin/golden_tests   (and /tmp/new)
//   diff /tmp/old/kavrin-course-1.txt /tmp/new/kavrin-course-1.txt
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "core/Keys.h"
#include "game/Game.h"
#include "game/Kavrin.h"
#include "golden/AutoPlayer.h"
#include "practice/Tolvek.h"
#include "range/Murzel.h"
#include "support/Paths.h"

namespace golf::testing {
namespace {

struct Session {
  std::string name;
  AutoPlayer::Choices choices;
  bool firstStart = false;  // no kavrin.cfg yet
  std::function<void(Platform&)> run;
};

void PrintTo(const Session& session, std::ostream* out) {
  *out << session.name;
}

std::vector<ScreenAnswer> kavrinAnswers(const std::string& course) {
  return {{"Please Pick A Course To Play", course},
          {"Would You Like To Play Again?", "n"},
          {"Do You Wish To Leave This Game?", "n"}};
}

AutoPlayer::Choices kavrinRound(std::uint64_t seed, const std::string& course) {
  AutoPlayer::Choices choices;
  choices.seed = seed;
  choices.entries = {"Ann", "12", "3", "27"};
  choices.answers = kavrinAnswers(course);
  return choices;
}

void runKavrin(Platform& platform) { kavrin::runGame(platform); }
void runTolvek(Platform& platform) { tolvek::runPractice(platform); }
void runMurzel(Platform& platform) { murzel::runRange(platform); }

std::vector<Session> sessions() {
  AutoPlayer::Choices practice;
  practice.seed = 41;
  practice.longestSession = 400;
  practice.entries = {"2", "12", "0", "40", "x"};
  practice.avoided = {"e"};
  practice.endAfterWaits = 300;
  practice.ending = {"e"};
  AutoPlayer::Choices range;
  range.seed = 53;
  range.longestSession = 400;
  range.avoided = {"e"};
  range.endAfterWaits = 300;
  range.ending = {keys::Esc, "y"};
  return {
      {"kavrin-course-1", kavrinRound(11, "1"), true, runKavrin},
      {"kavrin-course-2", kavrinRound(23, "2"), false, runKavrin},
      {"kavrin-course-3", kavrinRound(37, "3"), false, runKavrin},
      {"tolvek", practice, false, runTolvek},
      {"murzel", range, true, runMurzel},
  };
}

// sessions.txt: "name digest", one session a line; "#" begins a comment.
std::map<std::string, std::string> goldenDigests() {
  std::ifstream file(sourceDir() + "/tests/golden/sessions.txt");
  std::map<std::string, std::string> digests;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string name, digest;
    if (fields >> name >> digest && name[0] != '#') digests[name] = digest;
  }
  return digests;
}

class GoldenSession : public ::testing::TestWithParam<Session> {};

TEST_P(GoldenSession, PlaysAsItsRecording) {
  const Session& session = GetParam();
  AutoPlayer player(session.choices);
  // Each session's own random numbers: the programs seed from the clock.
  player.midnightOffset += static_cast<double>(session.choices.seed);
  if (!session.firstStart) player.files["kavrin.cfg"] = "plany\r\n";
  player.play([&] { session.run(player); });

  const std::string transcript = player.transcript();
  if (const char* dir = std::getenv("GOLF_TRANSCRIPT_DIR")) {
    std::ofstream(std::string(dir) + "/" + session.name + ".txt") << transcript;
  }
  char digest[32];
  std::snprintf(digest, sizeof digest, "%016" PRIx64, player.digest());
  // A session that ends at its first waits plays nothing worth holding.
  EXPECT_GT(player.keyWaits(), 50) << session.name;
  const auto golden = goldenDigests();
  const auto found = golden.find(session.name);
  ASSERT_NE(found, golden.end())
      << "no recording in tests/golden/sessions.txt; its line would be:\n"
      << session.name << " " << digest;
  EXPECT_EQ(found->second, digest)
      << "the session played otherwise than its recording; if that is "
         "meant, its line in tests/golden/sessions.txt becomes:\n"
      << session.name << " " << digest;
}

INSTANTIATE_TEST_SUITE_P(Sessions, GoldenSession,
                         ::testing::ValuesIn(sessions()), [](const auto& row) {
                           std::string name = row.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace golf::testing
