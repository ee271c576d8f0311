/*
 * Reads the launcher script on the first call and takes the .wav names out of its files=(...)
 * list; later calls return the same vector.
 */
#include "support/Samples.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "support/Paths.h"

namespace golf::testing {

const std::vector<std::string>& sampleNames() {
  static const std::vector<std::string> names = [] {
    std::ifstream script(sourceDir() + "/scripts/game-dir.sh");
    std::ostringstream text;
    text << script.rdbuf();
    // files=(aha.wav clap.wav ... kavrin.txt)
    std::smatch list;
    const std::string source = text.str();
    // A script that cannot be opened leaves the text empty and so ends here too.
    if (!std::regex_search(source, list, std::regex(R"(files=\(([^)]*)\))"))) {
      throw std::runtime_error("scripts/game-dir.sh lists no files");
    }
    std::vector<std::string> found;
    const std::string files = list[1];
    // kavrin.txt does not match; aha.wav gives aha.
    const std::regex wav(R"(([A-Za-z0-9_-]+)\.wav)");
    for (auto at = std::sregex_iterator(files.begin(), files.end(), wav);
         at != std::sregex_iterator(); ++at) {
      found.push_back((*at)[1]);
    }
    return found;
  }();
  return names;
}

}  // namespace golf::testing
