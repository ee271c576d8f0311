// The game's command lines in a browser: what the page does with each.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/web/WebCommand.h"

namespace golf {
namespace {

using web_command::Kind;

// Checks how web_command::parse sorts a command line into a kind and a text. The table rows run
// through one parameterized test that compares both results, covering capitals, blanks, quotes,
// paths and lines that must stay unknown. A separate test feeds lines of several megabytes, which
// are built at run time and so do not fit the table.
struct LineCase {
  const char* name;
  const char* line;
  // Passed straight to parse. The same "command /k" line appears with both values and must be a
  // Shell each time.
  bool interactive;
  Kind kind;
  // For a directory, the path without its quotes; for a sample, the bare name in lower case, so
  // "GOLF.WAV" and "c:\\kavrin\\woods.wav" give "golf" and "woods". It is empty for the other
  // kinds, and also for "cd" alone.
  const char* text;
};
// Must share the namespace of LineCase for GoogleTest to find it when it prints a failing row.
void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

class WebCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WebCommandLine, IsUnderstood) {
  const LineCase& c = GetParam();
  const web_command::Parsed parsed = web_command::parse(c.line, c.interactive);
  EXPECT_EQ(parsed.kind, c.kind);
  // Checked for unknown lines too: "wplay /q" must leave no text behind.
  EXPECT_EQ(parsed.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WebCommandLine,
    ::testing::Values(
        LineCase{"Cls", "cls", false, Kind::ClearScreen, ""},
        LineCase{"ClsInCapitals", " CLS ", false, Kind::ClearScreen, ""},
        LineCase{"Drive", "C:", false, Kind::Drive, ""},
        LineCase{"LowerDrive", "d:", false, Kind::Drive, ""},
        LineCase{"ChangeDirectory", "cd \\KAVRIN", false, Kind::ChangeDirectory,
                 "\\KAVRIN"},
        LineCase{"ChangeDirectoryWithoutBlank", "cd\\KAVRIN", false,
                 Kind::ChangeDirectory, "\\KAVRIN"},
        LineCase{"ChangeDirectoryQuoted", "cd \"C:\\MY GAMES\"", false,
                 Kind::ChangeDirectory, "C:\\MY GAMES"},
        LineCase{"CdAlone", "cd", false, Kind::ChangeDirectory, ""},
        LineCase{"CdIsAPrefixOfAnotherWord", "cdplayer x.wav", false,
                 Kind::Unknown, ""},
        LineCase{"FirstPlayer", "wplay /q golf.wav > nul", false,
                 Kind::PlaySample, "golf"},
        LineCase{"SecondPlayer", "plany aha.wav > nul", false, Kind::PlaySample,
                 "aha"},
        LineCase{"ThirdPlayer", "nusound /v:10 splash.wav > nul", false,
                 Kind::PlaySample, "splash"},
        LineCase{"PlayerWithPathAndCapitals",
                 "C:\\SOUND\\WPLAY.EXE /q GOLF.WAV", false, Kind::PlaySample,
                 "golf"},
        LineCase{"SampleWithPath", "plany c:\\kavrin\\woods.wav > nul", false,
                 Kind::PlaySample, "woods"},
        LineCase{"UnknownPlayerIsSilent", "myplayer golf.wav > nul", false,
                 Kind::Unknown, ""},
        LineCase{"PlayerWithoutSample", "wplay /q", false, Kind::Unknown, ""},
        LineCase{"Shell", "command /k prompt=Type exit to return.$_$p$g", true,
                 Kind::Shell, ""},
        LineCase{"ShellLineInTheBackground",
                 "command /k prompt=Type exit to return.$_$p$g", false,
                 Kind::Shell, ""},
        LineCase{"Empty", "", false, Kind::Unknown, ""}),
    [](const auto& lineCase) { return std::string(lineCase.param.name); });

// The page's lines have no length limit: a player's line of 5 MB plays its
// sample, and as long a word that is no player is silent.
TEST(WebCommandLongLine, IsUnderstoodWhateverItsLength) {
  // Parentheses select the constructor taking a count and a character, giving 5,242,880 letters
  // without a blank, which parse meets as one word.
  const std::string filler(5 * 1024 * 1024, 'x');
  // The long word sits between the player and its sample, so parse has to get past it to reach
  // "golf.wav".
  const web_command::Parsed player =
      web_command::parse("plany " + filler + " golf.wav > nul", false);
  EXPECT_EQ(player.kind, Kind::PlaySample);
  EXPECT_EQ(player.text, "golf");
  // Here the long word stands in the player's place, and the "golf.wav" after it must not be
  // enough to make the line a sample.
  const web_command::Parsed unknown =
      web_command::parse(filler + " golf.wav > nul", false);
  EXPECT_EQ(unknown.kind, Kind::Unknown);
}

}  // namespace
}  // namespace golf
