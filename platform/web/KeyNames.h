// The names the page gives its on-screen keys ("y", "7", "Enter", "Esc",
// "F1", "Space"), from the game's key texts: how the page learns which of
// its keys answer what the program waits for.
#pragma once

#include <string>
#include <vector>

namespace golf::keynames {

// The key's name; empty for a key the page has no name for.
std::string nameOf(const std::string& keyText);
// The names of `keyTexts`, one a line, those without a name left out.
std::string namesOf(const std::vector<std::string>& keyTexts);

}  // namespace golf::keynames
