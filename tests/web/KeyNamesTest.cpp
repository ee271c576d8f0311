// The game's key texts as the names of the page's on-screen keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/KeyNames.h"

namespace golf {
namespace {

TEST(KeyNames, EachKeyTextHasThePagesNameForIt) {
  const struct {
    std::string text;
    const char* name;
  } cases[] = {
      {"y", "y"},
      {"7", "7"},
      {"P", "P"},
      {"\r", "Enter"},
      {"\b", "Backspace"},
      {"\x1b", "Esc"},
      {" ", "Space"},
      {std::string{'\0', 59}, "F1"},
      {std::string{'\0', 60}, "F2"},
      {std::string{'\0', 68}, "F10"},
      // No key of the page: the cursor keys, control characters, letters
      // beyond ASCII (e acute).
      {"\x82", ""},
      {std::string{'\0', 75}, ""},
      {"\x01", ""},
      {"ab", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keynames::nameOf(c.text), c.name) << c.name;
  }
}

TEST(KeyNames, ASetIsOneNameALineWithoutTheNameless) {
  EXPECT_EQ(keynames::namesOf({"1", "2", std::string{'\0', 75}, "p"}),
            "1\n2\np");
  EXPECT_EQ(keynames::namesOf({}), "");
}

}  // namespace
}  // namespace golf
