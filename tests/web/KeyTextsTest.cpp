// Each function key the page takes (its key table) is told to the player
// wherever the keys are, and has its button on the touch panel: a key added
// to the table without them fails here, naming the text that lacks it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/web/KeyDown.h"
#include "support/Paths.h"

namespace golf {
namespace {

std::string source(const std::string& path) {
  std::ifstream file(testing::sourceDir() + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The part of `text` from `from` to the next `to` (or the end).
std::string section(const std::string& text, const std::string& from,
                    const std::string& to) {
  const auto begin = text.find(from);
  if (begin == std::string::npos) return {};
  const auto end = text.find(to, begin + from.size());
  return text.substr(begin, end == std::string::npos ? end : end - begin);
}

bool namesKey(const std::string& text, const std::string& key) {
  return std::regex_search(text, std::regex("\\b" + key + "\\b"));
}

TEST(KeyTexts, EveryFunctionKeyThePageTakesIsToldAndOnTheTouchPanel) {
  const std::string readme = source("README.md");
  const std::string index = source("web/site/index.html");
  const struct {
    const char* where;
    std::string text;
  } texts[] = {
      {"README.md, Keys", section(readme, "\n## Keys", "\n## ")},
      {"assets/kavrin.txt", source("assets/kavrin.txt")},
      {"web/site/kavrin.txt", source("web/site/kavrin.txt")},
      {"packaging/man/kavrin.6.in", source("packaging/man/kavrin.6.in")},
      {"web/site/index.html, the keys that matter",
       section(index, "The keys that matter", "</ul>")},
  };
  const std::string play = source("web/site/play.html");
  int functionKeys = 0;
  for (const keydown::NamedKey& row : keydown::namedKeys()) {
    const std::string key(row.name);
    if (!std::regex_match(key, std::regex("F[0-9]+"))) continue;
    ++functionKeys;
    for (const auto& text : texts) {
      EXPECT_FALSE(text.text.empty()) << text.where;
      EXPECT_TRUE(namesKey(text.text, key))
          << key << " is not in " << text.where;
    }
    EXPECT_NE(play.find("data-key=\"" + key + "\""), std::string::npos)
        << key << " has no button on the touch panel (web/site/play.html)";
  }
  EXPECT_GT(functionKeys, 0);
}

}  // namespace
}  // namespace golf
