// The three programs in one module; the page names the one to run.
#include <cstring>

#include "game/Kavrin.h"
#include "platform/web/WebMain.h"
#include "practice/Tolvek.h"
#include "range/Murzel.h"

// Picks the program by an exact, case-sensitive match on the first argument. A missing or
// unmatched name, such as "Tolvek" with a capital, falls through to kavrin, so a misspelt name
// gives no error.
int main(int argc, char** argv) {
  const char* program = argc > 1 ? argv[1] : "kavrin";
  if (std::strcmp(program, "tolvek") == 0) {
    return golf::runInBrowser("tolvek", [](golf::Platform& platform) {
      golf::tolvek::runPractice(platform);
    });
  }
  if (std::strcmp(program, "murzel") == 0) {
    return golf::runInBrowser("murzel", [](golf::Platform& platform) {
      golf::murzel::runRange(platform);
    });
  }
  return golf::runInBrowser("kavrin", [](golf::Platform& platform) {
    golf::kavrin::runGame(platform);
  });
}
