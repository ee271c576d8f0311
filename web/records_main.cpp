// A round's end for the browser tests of the course records: kavrin's own
// record step (the record lines, the new holder's name typed by keys, the
// write under the file's lock, the play-again question) after a round whose
// course and total the page names (records.html?course=2&strokes=70), on
// the web backend in the page's worker, without the 18 holes before it.
#include <cstdlib>

#include "core/Core.h"
#include "game/CourseRecords.h"
#include "game/Game.h"
#include "platform/web/WebMain.h"

// argv: the module's name, "records", the course, the total.
int main(int argc, char** argv) {
  const int course = argc > 2 ? std::atoi(argv[2]) : 1;
  const float strokes = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 72;
  return golf::runInBrowser("records", [&](golf::Platform& platform) {
    golf::kavrin::Game game(platform);
    golf::setUpScreen(game.core);
    game.round.courseNumber = static_cast<float>(course);
    game.round.totalPar = 72;
    game.round.totalStrokes = strokes;
    try {
      golf::kavrin::checkCourseRecord(game);
    } catch (const golf::kavrin::RestartGame&) {
    } catch (const golf::kavrin::EndProgram&) {
    }
  });
}
