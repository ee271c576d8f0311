// kavrin.sav and the record lines after the round: whether the record
// stands, the new holder, the play-again question, and the file kept safe
// when it is short or cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "GreenPlay.h"
#include "core/TextFile.h"
#include "game/CourseRecords.h"
#include "game/HotKeys.h"
#include "support/NamedRows.h"

namespace golf::kavrin::testing {
namespace {

// One course's three lines as a new file gets them: score, holder, date, each closed by CR LF. The
// file holds three such groups, nine lines in all. The score here is words and not a number, and
// the first test shows a total of 80 taking the record from it.
const std::string defaults =
    "Way over par\r\nWe forget who\r\nWhatever day it was\r\n";

// Builds the same three lines for a real record. The score is passed as the game's number text, so
// a positive one brings its leading blank, as in " 80".
std::string record(const std::string& score, const std::string& holder,
                   const std::string& date) {
  return score + "\r\n" + holder + "\r\n" + date + "\r\n";
}

class RecordTest : public GameHarness {
 protected:
  // Par 72 is what the "over par" and "under par" figures below are worked out from. Tests about
  // another course set courseNumber again before they run.
  RecordTest() {
    game.round.courseNumber = 1;
    game.round.totalPar = 72;
  }
  // Runs the record step with the round's total until the keys run out.
  void checkWith(float total) {
    // The play-again question, or a name entry with no keys queued, waits for input until the
    // script is empty, so ScriptExhausted is the expected end. A restart, a program end or a
    // FatalError thrown instead fails the test. Keys must be queued before this call.
    game.round.totalStrokes = total;
    EXPECT_THROW(checkCourseRecord(game), ScriptExhausted);
  }
  // Throws when the file does not exist, so tests that expect no file ask files.count instead.
  std::string sav() const { return fake.files.at(recordFileName); }
  // Screen columns count from 1 and string positions from 0, hence the minus one. A row that ends
  // before the column makes substr throw, which fails the test too.
  std::string from(int r, int column) const {
    return trimmedRow(r).substr(static_cast<std::size_t>(column) - 1);
  }
  bool asksForName() const {
    return row(20).find("Please enter your name") != std::string::npos;
  }
};

TEST_F(RecordTest, FirstGameEverCreatesTheFileAndTakesTheRecord) {
  typeEntry("Ann");
  checkWith(80);
  EXPECT_EQ(from(16, 10), " The record for this course was Way over par");
  EXPECT_EQ(from(18, 35), " By We forget who on Whatever day it was");
  EXPECT_EQ(text(18, 1, 34), std::string(34, ' '));  // no comparison
  EXPECT_EQ(from(20, 9),
            " Please enter your name as the new record holder for this course");
  EXPECT_EQ(text(22, 10, 3), "Ann");
  EXPECT_EQ(fake.samplesPlayed(), std::vector<std::string>{"clap"});
  EXPECT_GE(fake.seconds(), 3.6);
  // Only course 1 changes. The other two keep the defaults the file was created with.
  EXPECT_EQ(sav(), record(" 80", "Ann", "12-23-2026") + defaults + defaults);
  // A file that was never there is not a damaged one, so nothing is backed up.
  EXPECT_EQ(fake.files.count(recordBackupName), 0u);
  EXPECT_EQ(text(24, 23, 37), " Would You Like To Play Again? <Y/N> ");
}

// One stored score against one total. An empty newScore means the record stands, and it also
// decides whether the test types a name.
struct StandingCase {
  std::string score;  // the stored score text of course 1
  float total;
  const char* line16;  // from column 10
  const char* line18;  // from column 10, up to column 34
  // The score the file then holds for course 1 (the total as number
  // text), or nothing when the record stands.
  const char* newScore;
};
// GoogleTest rejects two rows of one suite with the same name, so each row needs its own pair of
// score and total. The cast drops any fraction of the total.
std::string nameOf(const StandingCase& c) {
  return "record" + c.score + "_total" +
         std::to_string(static_cast<int>(c.total));
}
// GoogleTest finds this through the namespace of the type, so it has to stay beside the struct.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const StandingCase& c, std::ostream* out) { *out << nameOf(c); }

class RecordStandingTest : public RecordTest,
                           public ::testing::WithParamInterface<StandingCase> {
};

TEST_P(RecordStandingTest, ShowsTheRecordAndWhetherItStands) {
  const StandingCase& c = GetParam();
  // All nine lines are present, so the step has nothing to repair and any change to the file comes
  // from the new record alone.
  const std::string before =
      record(c.score, "Ann", "01-02-2020") + defaults + defaults;
  fake.files[recordFileName] = before;
  const bool newRecord = *c.newScore != '\0';
  // A name is queued only where one is asked for. Otherwise its letters would go to the play-again
  // question.
  if (newRecord) typeEntry("Bo");
  checkWith(c.total);
  EXPECT_EQ(from(16, 10), c.line16);
  // Columns 10 to 34 are compared whole, padded with blanks: " 3  over par" is 12 characters, so
  // 13 blanks must follow it. Stray text between the comparison and the holder would fail here.
  EXPECT_EQ(text(18, 10, 25),
            c.line18 + std::string(25 - std::strlen(c.line18), ' '));
  EXPECT_EQ(from(18, 35), " By Ann on 01-02-2020");
  EXPECT_EQ(asksForName(), newRecord);
  if (newRecord) {
    EXPECT_EQ(sav(),
              record(c.newScore, "Bo", "12-23-2026") + defaults + defaults);
  } else {
    EXPECT_EQ(sav(), before);
    EXPECT_TRUE(fake.samplesPlayed().empty());
  }
}

// The figure is the stored score less par: 75 - 72 gives 3 over, 70 - 72 gives 2 under, -5 - 72
// gives 77 under. A total equal to the record takes it, as 75 against 75 shows, and the line then
// reads "was" in place of "is".
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordStandingTest,
    ::testing::Values(
        StandingCase{" 75", 80, " The record for this course is  75 strokes or",
                     " 3  over par", ""},
        StandingCase{" 75", 75,
                     " The record for this course was  75 strokes or",
                     " 3  over par", " 75"},
        StandingCase{" 75", 74,
                     " The record for this course was  75 strokes or",
                     " 3  over par", " 74"},
        StandingCase{" 70", 80, " The record for this course is  70 strokes or",
                     " 2  under par", ""},
        StandingCase{" 72", 80, " The record for this course is  72 strokes or",
                     " par", ""},
        // A record of one stroke (no round is so short) stands like any other.
        StandingCase{" 1", 80, " The record for this course is  1 strokes or",
                     " 71  under par", ""},
        // A record below zero reads " was" but is never beaten.
        StandingCase{"-5", 80, " The record for this course was -5 strokes or",
                     " 77  under par", ""}),
    ::golf::testing::ByNameOf());

TEST_F(RecordTest, ALongHolderNameIsStoredAndShownInFull) {
  // F1 brings something back only with the hot keys installed, and round.recall names what. Both
  // are set by hand because the test starts at the record step and not at the score card.
  installHotKeys(game);
  game.round.recall = Recall::ScoreCard;
  const std::string name =
      "Maximilian Alexander Bartholomew Fitzgerald-Worthington IIII";
  // The length is fixed because the check of the two rows below counts on it.
  ASSERT_EQ(name.size(), 60u);
  typeEntry(name);
  // Queued after the name and its Enter, so it arrives at the play-again question and not inside
  // the name.
  type(keys::F1);  // the score card and the record lines again
  checkWith(70);
  EXPECT_EQ(splitLines(sav())[1], name);
  // Row 18 from column 35 runs on into row 19.
  const std::string shown = row(18).substr(34) + row(19);
  // " By " (4), the name (60), " on " (4) and the date (10) make 78 characters. Row 18 has room
  // for 46 of them from column 35, and the other 32 continue at the start of row 19.
  EXPECT_EQ(shown.substr(0, 4 + 60 + 4 + 10), " By " + name + " on 12-23-2026");
  EXPECT_FALSE(asksForName());  // the recall does not ask again
}

TEST_F(RecordTest, ANameShowsAsGlyphsAndNeverBreaksTheFile) {
  type("A");
  type("\x1b");
  type("[");
  type("\n");  // Ctrl-J: a line end cannot be part of a line of the file
  type("B");
  type(keys::Enter);
  checkWith(70);
  // The file is read by line position. A line end inside the name would make ten lines and push
  // every line after it one place down.
  EXPECT_EQ(splitLines(sav()).size(), 9u);
  EXPECT_EQ(splitLines(sav())[1], "A\x1b[B");
  // The name starts at column 10, so its second character, the escape, lies at column 11 as an
  // ordinary cell.
  EXPECT_EQ(fake.cell(22, 11).character, 0x1b);
}

TEST_F(RecordTest, AShortFileKeepsTheCoursesItHoldsAndABackup) {
  const std::string shortFile =
      record(" 70", "Ann", "01-02-2020") + record(" 68", "Cy", "03-04-2021");
  fake.files[recordFileName] = shortFile;
  // Course 2 is the last one the short file still holds. Its 68 stands against 80, so no name is
  // needed and the only change to the file is the defaults added for course 3.
  game.round.courseNumber = 2;
  checkWith(80);
  EXPECT_EQ(fake.files.at(recordBackupName), shortFile);
  EXPECT_EQ(sav(), shortFile + defaults);
  EXPECT_EQ(from(16, 10), " The record for this course is  68 strokes or");
  EXPECT_EQ(from(18, 35), " By Cy on 03-04-2021");
}

TEST_F(RecordTest, EveryDamagedFileGetsABackupOfItsOwn) {
  // Two backups are there from earlier damage: neither is replaced.
  fake.files["kavrin.sav.bak"] = "first damage";
  // Backup names are tried in order: .bak, then .bak.1, then .bak.2. The first free one takes the
  // damaged file, and the check for .bak.3 shows that one run makes one backup.
  fake.files["kavrin.sav.bak.1"] = "second damage";
  const std::string shortFile = record(" 70", "Ann", "01-02-2020");
  fake.files[recordFileName] = shortFile;
  checkWith(80);
  EXPECT_EQ(fake.files.at("kavrin.sav.bak"), "first damage");
  EXPECT_EQ(fake.files.at("kavrin.sav.bak.1"), "second damage");
  EXPECT_EQ(fake.files.at("kavrin.sav.bak.2"), shortFile);
  EXPECT_EQ(fake.files.count("kavrin.sav.bak.3"), 0u);
  EXPECT_EQ(sav(), shortFile + defaults + defaults);
}

TEST_F(RecordTest, AnUnreadableBackupNameIsTakenAndLeftAlone) {
  fake.files["kavrin.sav.bak"] = "first damage";
  // The name is in use although its content cannot be read. Taking it for free would overwrite the
  // earlier backup.
  fake.unreadableFiles["kavrin.sav.bak"] = "Permission denied";
  fake.files[recordFileName] = "damaged";
  // No whole course can be read from "damaged", so 80 beats the default and a name is asked for.
  // No keys are queued, and the run ends there, after the backup was made.
  checkWith(80);
  EXPECT_EQ(fake.files.at("kavrin.sav.bak"), "first damage");
  EXPECT_EQ(fake.files.at("kavrin.sav.bak.1"), "damaged");
}

TEST_F(RecordTest, AnEmptyFileHoldsNothingToBackUp) {
  fake.files[recordFileName] = "";
  checkWith(80);
  // The total of 80 beats the default, but the script runs out at the name entry, so the new
  // record is never stored and all three courses still show the defaults.
  EXPECT_EQ(sav(), defaults + defaults + defaults);
  // Looks through every file name, so a backup with a number at its end is caught as well.
  for (const auto& [name, content] : fake.files) {
    EXPECT_EQ(name.find(".bak"), std::string::npos) << name;
  }
}

struct UnreadableCase {
  std::string name;
  std::string reason;
};
void PrintTo(const UnreadableCase& row, std::ostream* out) { *out << row.name; }

class UnreadableRecordTest
    : public RecordTest,
      public ::testing::WithParamInterface<UnreadableCase> {};

// Only a file that is not there gets the defaults: one that is there but
// cannot be read stops the program, saying why, and is never replaced.
TEST_P(UnreadableRecordTest, StopsTheProgramAndLeavesTheFileAsItIs) {
  const std::string before =
      record(" 68", "Ann", "01-02-2020") + defaults + defaults;
  // The file exists in the fake and is marked unreadable as well, which is what sets this case
  // apart from a missing file.
  fake.files[recordFileName] = before;
  fake.unreadableFiles[recordFileName] = GetParam().reason;
  // If the step wrongly went on with the defaults, 70 would be a new record and "Bo" would reach
  // the file, which the comparison with the old content would show.
  typeEntry("Bo");
  game.round.totalStrokes = 70;
  // Caught by hand and not with EXPECT_THROW, because the message has to name the file and repeat
  // the platform's reason word for word.
  try {
    checkCourseRecord(game);
    FAIL() << "the record step went on";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot read kavrin.sav: " + GetParam().reason);
  }
  EXPECT_EQ(sav(), before);
  // The record file is still the only one: no backup was made of something that could not be read.
  EXPECT_EQ(fake.files.size(), 1u);
  EXPECT_FALSE(asksForName());
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, UnreadableRecordTest,
    ::testing::Values(UnreadableCase{"NoPermission", "Permission denied"},
                      UnreadableCase{"ADirectory", "Is a directory"},
                      UnreadableCase{"ADiskError", "Input/output error"}),
    [](const auto& row) { return row.param.name; });

TEST_F(RecordTest, APartOfACourseIsNotKept) {
  // Course 2 has a score and a holder but no date. It counts as missing altogether and falls back
  // to the defaults, so 80 takes the record that 68 would have kept. The old lines live on in the
  // backup only.
  const std::string shortFile =
      record(" 70", "Ann", "01-02-2020") + " 68\r\nCy";  // no date
  fake.files[recordFileName] = shortFile;
  game.round.courseNumber = 2;
  typeEntry("Di");
  checkWith(80);
  EXPECT_EQ(fake.files.at(recordBackupName), shortFile);
  EXPECT_EQ(from(16, 10), " The record for this course was Way over par");
  EXPECT_EQ(sav(), record(" 70", "Ann", "01-02-2020") +
                       record(" 80", "Di", "12-23-2026") + defaults);
}

TEST_F(RecordTest, AFailedWriteStopsWithTheOldFileIntact) {
  const std::string before =
      record(" 75", "Ann", "01-02-2020") + defaults + defaults;
  fake.files[recordFileName] = before;
  fake.writeFailure = "No space left on device";
  typeEntry("Bo");
  // 70 beats the stored 75, so the step really reaches the write that fails.
  game.round.totalStrokes = 70;
  try {
    checkCourseRecord(game);
    FAIL() << "the record step went on";
  } catch (const FatalError& error) {
    EXPECT_NE(std::string(error.what()).find("No space left on device"),
              std::string::npos);
  }
  EXPECT_EQ(sav(), before);
}

TEST_F(RecordTest, AFailedWriteOfTheDefaultsStops) {
  fake.writeFailure = "Read-only file system";
  game.round.totalStrokes = 70;
  // No name is queued. Had the step reached the name entry, it would have thrown ScriptExhausted,
  // so FatalError shows that the defaults are written before that.
  EXPECT_THROW(checkCourseRecord(game), FatalError);
  EXPECT_EQ(fake.files.count(recordFileName), 0u);
}

TEST_F(RecordTest, PlayAgainTakesYOrNAndIgnoresOtherKeys) {
  // A record of 60 stands against 70, so the step goes straight to the question and the queued
  // keys are all answers to it.
  fake.files[recordFileName] =
      record(" 60", "Ann", "01-02-2020") + defaults + defaults;
  game.round.totalStrokes = 70;
  // The hot keys are not installed here, so F1 is ignored just as "x" is.
  typeKeys({"x", keys::F1, "Y"});
  EXPECT_THROW(checkCourseRecord(game), RestartGame);

  // Without this the samples checked below could include those of the first run.
  fake.clearRecordings();
  typeKeys({"q", "N"});
  EXPECT_THROW(checkCourseRecord(game), EndProgram);
  EXPECT_EQ(fake.samplesPlayed(),
            (std::vector<std::string>{"hit", "golf", "splash"}));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmedRow(r), "") << r;
}

TEST_F(RecordTest, EscAndTheShellAtThePlayAgainQuestionLeaveItWaiting) {
  installHotKeys(game);
  fake.files[recordFileName] =
      record(" 60", "Ann", "01-02-2020") + defaults + defaults;
  // Plays the part of the shell: it leaves twenty dollar signs on row 10. Commands in other modes
  // are passed over.
  fake.onCommand = [](FakePlatform& platform, const RecordedCommand& command) {
    if (command.mode != CommandMode::Interactive) return;
    for (int column = 1; column <= 20; ++column) {
      platform.putCell(10, column, Cell{'$', 0x07});  // the shell's output
    }
  };
  typeKeys({keys::Esc, "s"});
  // Neither Esc nor the shell counts as an answer, or RestartGame or EndProgram would come out in
  // place of ScriptExhausted.
  checkWith(70);  // the question waits again
  EXPECT_EQ(text(10, 1, 20), std::string(20, '$'));
  EXPECT_EQ(text(25, 1, 70), std::string(70, ' '));
  EXPECT_TRUE(game.round.menuShown);
}

// Another program (a second terminal, another tab) ends a round while this
// one's holder types a name: the new record goes into the file as that
// program left it, under the lock, and only this course changes, and only
// if this round still beats what is there now.
struct MeanwhileCase {
  const char* name;
  std::string meanwhile;  // kavrin.sav as the other program left it
  std::string after;      // kavrin.sav once this round's record is in
};
void PrintTo(const MeanwhileCase& c, std::ostream* out) { *out << c.name; }

class RecordMeanwhileTest
    : public RecordTest,
      public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(RecordMeanwhileTest, KeepsWhatTheOtherProgramWrote) {
  const MeanwhileCase& c = GetParam();
  fake.files[recordFileName] =
      record(" 75", "Ann", "01-02-2020") + defaults + defaults;
  // Swaps the file just before the lock is taken, which is after the step has read 75 and asked
  // for the name. That is the gap in which another program can write. The row captured by
  // reference belongs to GoogleTest and outlives the test body.
  fake.beforeFileLock = [&c](FakePlatform& platform, const std::string& name) {
    if (name == recordFileName) platform.files[recordFileName] = c.meanwhile;
  };
  typeEntry("Bo");
  checkWith(70);
  // The question depends on the first read, 70 against 75, so the name is asked for even in the
  // row where the other program's 68 then stands.
  EXPECT_TRUE(asksForName());
  EXPECT_EQ(sav(), c.after);
  // The file is read and written back inside the lock, the write last.
  std::vector<std::string> events;
  // Keeps the events of the record file itself. A backup's name ends differently and drops out.
  for (const std::string& e : fake.fileEvents) {
    if (e.ends_with(recordFileName)) events.push_back(e);
  }
  // Where the file should stay as the other program left it, no write at all is expected, not even
  // one of the same content.
  const bool wrote = c.after != c.meanwhile;
  EXPECT_EQ(
      events,
      wrote
          ? (std::vector<std::string>{"lock kavrin.sav", "write kavrin.sav",
                                      "unlock kavrin.sav"})
          : (std::vector<std::string>{"lock kavrin.sav", "unlock kavrin.sav"}));
  EXPECT_EQ(text(24, 23, 37), " Would You Like To Play Again? <Y/N> ");
}

// The total of 70 is compared again with what the lock finds: 72 is beaten, an equal 70 is taken
// over, 68 stands. The lines of the other courses come from the file as it is then, not from the
// first read.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordMeanwhileTest,
    ::testing::Values(
        MeanwhileCase{"ARecordOnAnotherCourseStays",
                      record(" 75", "Ann", "01-02-2020") +
                          record(" 66", "Cy", "12-23-2026") + defaults,
                      record(" 70", "Bo", "12-23-2026") +
                          record(" 66", "Cy", "12-23-2026") + defaults},
        MeanwhileCase{"ABetterRecordOnThisCourseStands",
                      record(" 68", "Cy", "12-23-2026") + defaults + defaults,
                      record(" 68", "Cy", "12-23-2026") + defaults + defaults},
        MeanwhileCase{"AWorseRecordOnThisCourseIsBeaten",
                      record(" 72", "Cy", "12-23-2026") +
                          record(" 60", "Di", "05-06-2024") + defaults,
                      record(" 70", "Bo", "12-23-2026") +
                          record(" 60", "Di", "05-06-2024") + defaults},
        MeanwhileCase{"AnEqualRecordOnThisCourseIsTaken",
                      record(" 70", "Cy", "12-23-2026") + defaults + defaults,
                      record(" 70", "Bo", "12-23-2026") + defaults + defaults}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordTest, AFileRemovedMeanwhileGetsTheDefaultsAndTheNewRecord) {
  fake.files[recordFileName] =
      record(" 75", "Ann", "01-02-2020") + defaults + defaults;
  // The file is there for the first read and gone when the lock is taken. Ann's record on course 1
  // goes with it and is not put back from memory.
  fake.beforeFileLock = [](FakePlatform& platform, const std::string&) {
    platform.files.erase(recordFileName);
  };
  game.round.courseNumber = 3;
  typeEntry("Bo");
  checkWith(70);
  EXPECT_EQ(sav(), defaults + defaults + record(" 70", "Bo", "12-23-2026"));
}

}  // namespace
}  // namespace golf::kavrin::testing
