/*
 * Sorts a DOS command line into the few kinds the web build can act on, without running anything.
 * The line is trimmed and tested in turn as a shell, a screen clear, a drive change and a
 * directory change. Only then is it split into words, the first giving the program and the rest
 * the sample to play. Whatever matches nothing comes back as Unknown.
 */
#include "platform/web/WebCommand.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace golf::web_command {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // std::tolower needs a value in unsigned char range, and characters above 127 may be negative
    // as plain char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words are views into `text`, so they last only as long as the line they were cut from.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "C:\\GOLF\\WPLAY.EXE" -> "wplay".
std::string programName(std::string_view word) {
  // The colon counts as a separator too, so "C:WPLAY.EXE" also gives "wplay".
  const auto slash = word.find_last_of("\\/:");
  if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
  std::string name = lower(word);
  for (std::string_view extension : {".exe", ".com", ".bat"}) {
    // A name that is nothing but an extension is kept, so the result doesn't become empty here.
    if (name.size() > extension.size() &&
        name.ends_with(std::string(extension))) {
      name.resize(name.size() - extension.size());
    }
  }
  return name;
}

// The sample a player's arguments name: the last "<name>.wav" before any
// redirection, without directory and extension.
std::string sampleName(const std::vector<std::string_view>& arguments) {
  std::string found;
  for (std::string_view argument : arguments) {
    // In "wplay tee.wav >out.wav" the search stops at the redirection, and the sample is "tee".
    if (argument.starts_with(">")) break;
    std::string word = lower(argument);
    if (word.size() > 4 && word.ends_with(".wav")) {
      const auto slash = word.find_last_of("\\/:");
      if (slash != std::string::npos) word.erase(0, slash + 1);
      word.resize(word.size() - 4);
      found = word;
    }
  }
  return found;
}

}  // namespace

Parsed parse(std::string_view line, bool interactive) {
  const std::string_view text = trim(line);
  const std::string lowered = lower(text);
  // Comes before the other tests, so an interactive request is a shell whatever the line says.
  if (interactive) return {Kind::Shell, {}};
  if (lowered == "cls") return {Kind::ClearScreen, {}};
  if (lowered.size() == 2 && lowered[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(lowered[0]))) {
    return {Kind::Drive, {}};
  }
  // The character after "cd" decides: "cd.." and "cd\golf" change directory, while "cdplay" goes
  // on to be looked up as a program.
  if (lowered.starts_with("cd") &&
      (lowered.size() == 2 || isBlank(lowered[2]) || lowered[2] == '\\' ||
       lowered[2] == '.' || lowered[2] == '/')) {
    // Cut from `text`, not `lowered`, to keep the user's capitals; a bare "cd" gives an empty
    // directory.
    std::string directory(trim(text.substr(2)));
    if (directory.size() >= 2 && directory.front() == '"' &&
        directory.back() == '"') {
      directory = directory.substr(1, directory.size() - 2);
    }
    return {Kind::ChangeDirectory, directory};
  }
  const std::vector<std::string_view> parts = words(text);
  if (parts.empty()) return {Kind::Unknown, {}};
  const std::string program = programName(parts.front());
  if (program == "command") return {Kind::Shell, {}};
  const bool known = std::find(std::begin(playerNames), std::end(playerNames),
                               program) != std::end(playerNames);
  if (known) {
    std::string sample = sampleName({parts.begin() + 1, parts.end()});
    // A player named without a .wav file falls through to Unknown.
    if (!sample.empty()) return {Kind::PlaySample, sample};
  }
  return {Kind::Unknown, {}};
}

}  // namespace golf::web_command
