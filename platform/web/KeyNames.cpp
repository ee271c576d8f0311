/*
 * Turns key texts into the names the page knows: one character, or character 0 and a scan code, is
 * looked up by nameOf, and namesOf joins the results for golf_host_input_wanted.
 */
#include "platform/web/KeyNames.h"

#include <cstdint>

#include "platform/KeyCodes.h"

namespace golf::keynames {

std::string nameOf(const std::string& keyText) {
  if (keyText.size() == 2 && keyText[0] == '\0') {
    const int scan = static_cast<std::uint8_t>(keyText[1]);
    // Codes outside the run from scanF1 to scanF10 have no name; scanF1 itself gives 0 + 1, so
    // "F1".
    if (scan < keys::scanF1 || scan > keys::scanF10) return {};
    return "F" + std::to_string(scan - keys::scanF1 + 1);
  }
  if (keyText.size() != 1) return {};
  const auto c = static_cast<std::uint8_t>(keyText[0]);
  switch (c) {
    case '\r':
      return "Enter";
    case '\b':
      return "Backspace";
    case 0x1b:
      return "Esc";
    case ' ':
      return "Space";
    default:
      break;
  }
  // The page's keys are ASCII letters, digits and signs.
  if (c < 33 || c > 126) return {};
  return keyText;
}

std::string namesOf(const std::vector<std::string>& keyTexts) {
  std::string names;
  for (const std::string& key : keyTexts) {
    const std::string name = nameOf(key);
    if (name.empty()) continue;
    // The newline goes only between names, so the page's split finds no empty one.
    if (!names.empty()) names += '\n';
    names += name;
  }
  return names;
}

}  // namespace golf::keynames
