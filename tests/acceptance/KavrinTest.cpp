// kavrin as a new player meets it: the first start in a fresh directory
// through the choice of sound player, the page, the title and the set-up
// to the first tee of the first course, a drive, an iron interrupted by
// F10, and the way out through Esc with the farewell.
#include <string>
#include <vector>

#include "acceptance/Installation.h"

namespace golf::acceptance {
namespace {

using Samples = std::vector<std::string>;

std::u32string repeated(char32_t c, std::size_t n) {
  return std::u32string(n, c);
}

// The samples played since `from`.
Samples since(Installation& installation, std::size_t from) {
  Samples all = installation.samples();
  return Samples(
      all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
      all.end());
}

// After a struck full shot: "golf", "fh" only right after it, and what the
// report may add ("woods" for a ball in the trees, "clap" for a great
// swing on the fairway).
void expectShotSamples(const Samples& samples) {
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples[0], "golf");
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i] == "fh") {
      EXPECT_EQ(i, 1u) << "fh only right after golf";
    } else {
      EXPECT_TRUE(samples[i] == "woods" || samples[i] == "clap") << samples[i];
    }
  }
}

void expectOneOfThree(const std::string& sample) {
  EXPECT_TRUE(sample == "splash" || sample == "woods" || sample == "glass")
      << sample;
}

class Kavrin : public AtTheTerminal {
 protected:
  // Chooses a club with its two keys and swings until the ball is struck
  // (a stop on the meter's lowest note is a void swing and the club prompt
  // comes back). `beforeTheStop` runs while the meter sweeps.
  void strike(const std::string& number, const std::string& kind,
              const std::u32string& echo,
              const std::function<void()>& beforeTheStop = {}) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      ASSERT_SHOWN(14, 4, U" Choose Your Club.              ");
      ASSERT_TRUE(answer(number, 16, 2, U" Choose I For Iron Or W For Wood"))
          << pane().screen();
      EXPECT_SHOWN(14, 10, std::u32string(number.begin(), number.end()));
      ASSERT_TRUE(answer(kind, 14, 10, echo)) << pane().screen();
      if (beforeTheStop) beforeTheStop();
      if (HasFatalFailure()) return;
      const std::size_t before = installation().samples().size();
      const bool struck = stopMeter(
          pane(),
          [&] {
            Samples played = since(installation(), before);
            return !played.empty() && played[0] == "golf";
          },
          [&] { return pane().cells(14, 4, 18) == U" Choose Your Club."; });
      if (struck) return;
    }
    FAIL() << "every swing was void\n" << pane().screen();
  }
};

TEST_F(Kavrin, FromTheFirstStartToTheFirstTeeAFewShotsAndTheFarewell) {
  installation().start("kavrin");

  // No kavrin.cfg: the choice of sound player comes first.
  EXPECT_SHOWN(8, 1,
               U" Please press the number of the sound player program to try");
  EXPECT_SHOWN(10, 1, U" 1 = wplay");
  EXPECT_SHOWN(11, 1, U" 2 = plany");
  EXPECT_SHOWN(12, 1, U" 3 = nusound");
  ASSERT_TRUE(answer("1", 15, 1, U" Press y to use this sound player"))
      << pane().screen();
  EXPECT_SHOWN(16, 1,
               U" or if you didn't hear anything then press n to try a "
               U"different player");
  EXPECT_EQ(installation().played(),
            (Samples{"wplay /q aha.wav", "wplay /q golf.wav",
                     "wplay /q woods.wav", "wplay /q splash.wav"}));

  // y keeps the choice and shows the page that comes with the game.
  ASSERT_TRUE(answer("y", 25, 5, U" Press any key")) << pane().screen();
  EXPECT_EQ(installation().config(), "wplay /q\r\n");
  const std::string page = readFile(installation().gameDir() / "kavrin.txt");
  int row = 5;
  for (std::size_t at = 0; at < page.size(); ++row) {
    std::size_t end = page.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string line = page.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(pane().row(row), line) << "row " << row;
    at = end + 2;
  }
  EXPECT_LE(row, 25);

  // The title: a frame over the upper screen, the name, three samples.
  ASSERT_TRUE(answer("x", 10, 22, U" Would You Like Instructions? <Y/N>"))
      << pane().screen();
  EXPECT_EQ(pane().cells(1, 1, 80), U"┌" + repeated(U'─', 78) + U"┐");
  EXPECT_EQ(pane().cells(2, 1, 1), U"│");
  EXPECT_EQ(pane().cells(2, 2, 28), repeated(U' ', 20) + U" kavrin ");
  for (int r = 2; r <= 22; ++r) {
    EXPECT_EQ(pane().cells(r, 1, 1), U"│") << "row " << r;
    EXPECT_EQ(pane().cells(r, 80, 1), U"│") << "row " << r;
  }
  EXPECT_EQ(pane().cells(23, 1, 80), U"└" + repeated(U'─', 78) + U"┘");
  Samples title = since(installation(), 4);
  ASSERT_EQ(title.size(), 3u);
  EXPECT_EQ(title[0], "hit");
  EXPECT_EQ(title[1], "golf");
  expectOneOfThree(title[2]);

  // No instructions; the player's name, handicap and problem area.
  ASSERT_TRUE(answer("n", 5, 20, U" What Is Your Name  ")) << pane().screen();
  EXPECT_SHOWN(23, 18, U"***** Enter Your Name And Strike Enter *****");
  pane().sendKeys({"A", "n", "n", "Enter"});
  EXPECT_SHOWN(7, 19, U" What Is Your Handicap  Ann    ? ");
  EXPECT_SHOWN(23, 16, U"***** Enter Your Handicap And Strike Enter *****");
  pane().sendKeys({"1", "0", "Enter"});
  ASSERT_SHOWN(6, 19, U" Difficulties At Golf Include The Following:");
  EXPECT_EQ(pane().row(4), "");  // a handicap of 10 is not for the tour
  EXPECT_SHOWN(7, 29, U"0 = HOOK                  ");
  EXPECT_SHOWN(8, 29, U" 1 = SLICE                 ");
  EXPECT_SHOWN(9, 29, U" 2 = POOR DISTANCE         ");
  EXPECT_SHOWN(10, 29, U" 3 = PERFECT PLAYER        ");
  EXPECT_SHOWN(11, 29, U" 4 = SAND TRAP PLAY        ");
  EXPECT_SHOWN(12, 29, U" 5 = POOR PUTTING          ");
  EXPECT_SHOWN(14, 29, U" Pick One of the above:");

  // The course.
  ASSERT_TRUE(answer("3", 10, 25, U" Please Pick A Course To Play "))
      << pane().screen();
  EXPECT_SHOWN(12, 15, U" 1 Amateur Green Grass Country Club     <Rating 65> ");
  EXPECT_SHOWN(13, 15, U" 2 Down Hill Country Club               <Rating 69> ");
  EXPECT_SHOWN(14, 15, U" 3 Swamp Grass USA                      <Rating 72> ");
  EXPECT_EQ(pane().display("#{cursor_y},#{cursor_x}"), "9,55");

  // Hole 1 of course 1: the panel, the picture, the bag and the prompt.
  ASSERT_TRUE(answer("1", 2, 1, U"║    You Are At No. 1 Tee  ║"))
      << pane().screen();
  EXPECT_SHOWN(14, 4, U" Choose Your Club.              ");
  EXPECT_EQ(pane().cells(1, 1, 28), U"╔" + repeated(U'═', 26) + U"╗");
  EXPECT_EQ(pane().cells(3, 1, 28), U"║     Distance 501 Yards   ║");
  EXPECT_EQ(pane().cells(4, 1, 28), U"║         Par 5            ║");
  EXPECT_EQ(pane().cells(5, 1, 28), U"╚" + repeated(U'═', 26) + U"╝");
  EXPECT_EQ(pane().cells(7, 1, 40),
            U"On Your Left Is Deep Rough" + repeated(U' ', 14));
  EXPECT_EQ(pane().cells(8, 1, 40),
            U"On Your Right Is Trees" + repeated(U' ', 18));
  EXPECT_EQ(pane().cells(1, 41, 39), U"┌" + repeated(U'─', 37) + U"┐");
  for (int r = 2; r <= 22; ++r) {
    EXPECT_EQ(pane().cells(r, 41, 1), U"│") << "row " << r;
    EXPECT_EQ(pane().cells(r, 79, 1), U"│") << "row " << r;
  }
  EXPECT_EQ(pane().cells(23, 41, 39),
            U"└" + repeated(U'─', 17) + U"┘°└" + repeated(U'─', 17) + U"┘");
  EXPECT_EQ(pane().cells(23, 60, 1), U"°");
  EXPECT_EQ(pane().cells(22, 59, 3), U"├─┤");
  EXPECT_EQ(pane().cells(7, 58, 5), U"▓▓▓▓▓");  // the green, rows 7 and 8
  EXPECT_EQ(pane().cells(8, 57, 7), U" ▓▓▓▓▓ ");
  EXPECT_EQ(pane().cells(12, 51, 18), U"░░░░░" + repeated(U' ', 9) + U"♣♣♣♣");
  EXPECT_EQ(pane().cells(20, 1, 36), U" Ann     This Is Your Bag Of Clubs: ");
  EXPECT_EQ(pane().cells(21, 1, 36), U"    Woods 1 thru 4 300 to 250 Yards ");
  EXPECT_EQ(pane().cells(22, 1, 36), U"    Irons 1 thru 9 250 to   0 Yards ");
  EXPECT_EQ(pane().cells(23, 1, 36), U"    Pitching Wedge 100 to   0 Yards ");
  EXPECT_EQ(pane().cells(25, 25, 33), U" Strike <F10> To Leave This Game ");
  EXPECT_EQ(pane().cells(15, 5, 29), U"1-9 For Irons, 1-4 For Woods,");
  EXPECT_EQ(pane().cells(16, 5, 25), U"Or PW For Pitching Wedge.");

  // The drive.
  std::size_t before = installation().samples().size();
  ASSERT_NO_FATAL_FAILURE(strike("1", "w", U"1 WOOD"));
  EXPECT_SHOWN(2, 1, U" Shot Went");
  EXPECT_SHOWN(3, 1, U" It's");
  EXPECT_SHOWN(4, 1, U" And Is");
  EXPECT_SHOWN(14, 4, U" Choose Your Club.              ");
  expectShotSamples(since(installation(), before));

  // A 9 iron, and F10 while its meter sweeps: no, and the swing goes on.
  before = installation().samples().size();
  ASSERT_NO_FATAL_FAILURE(strike("9", "i", U"9 IRON", [&] {
    ASSERT_TRUE(pane().sendUntil({"F10"}, [&] {
      return pane().cells(25, 20, 42) ==
             U" Do You Wish To Leave This Game? <Y/N>    ";
    })) << pane().screen();
    ASSERT_TRUE(answer("n", 25, 1,
                       repeated(U' ', 21) + U"Strike <F10> To Leave This Game" +
                           repeated(U' ', 28)))
        << pane().screen();
  }));
  EXPECT_SHOWN(2, 1, U" Shot Went");
  EXPECT_SHOWN(14, 4, U" Choose Your Club.              ");
  expectShotSamples(since(installation(), before));

  // Esc, then y: the farewell, a cleared screen, and back at the shell.
  ASSERT_TRUE(
      answer("Escape", 25, 1,
             U" Press y to exit game s to shell to dos or r to return to game"))
      << pane().screen();
  before = installation().samples().size();
  pane().sendKeys({"y"});
  ASSERT_TRUE(installation().waitForExit(0)) << pane().screen();
  Samples farewell = since(installation(), before);
  ASSERT_EQ(farewell.size(), 3u);
  EXPECT_EQ(farewell[0], "hit");
  EXPECT_EQ(farewell[1], "golf");
  expectOneOfThree(farewell[2]);
  const std::string screen = pane().screen();
  for (const char* text : {"Strike <F10>", "Choose Your Club", "Shot Went",
                           "Bag Of Clubs", "Press y to exit", "│", "║"}) {
    EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  expectTerminalSane(pane());
}

}  // namespace
}  // namespace golf::acceptance
