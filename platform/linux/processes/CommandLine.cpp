/*
 * Sorts a DOS-style command line into a kind of action, and works out the arguments and
 * environment for an interactive shell whose prompt matches a DOS one. parse takes off a trailing
 * redirection to nul, tests what is left against the special forms in turn and falls back to Run.
 * shellStart picks the shell's kind from its path and has promptFor translate the prompt, whose
 * quoting must fit the place where shellStart puts it. Nothing is started here and no state is
 * kept between calls.
 */
#include "platform/linux/processes/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace golf::command_line {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() &&
         std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() &&
         std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `word` must be given in lower case, as only `text` is lowered. The end of the text or a blank
// has to follow, so "commander" does not match "command".
bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size() || lower(text.substr(0, word.size())) != word) {
    return false;
  }
  return text.size() == word.size() ||
         std::isspace(static_cast<unsigned char>(text[word.size()]));
}

// Removes a trailing "> nul" (any case, blanks around the ">"); true when
// there was one.
bool stripNul(std::string_view& line) {
  std::string_view rest = trim(line);
  if (rest.size() < 4 || lower(rest.substr(rest.size() - 3)) != "nul") {
    return false;
  }
  rest.remove_suffix(3);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) {
    rest.remove_suffix(1);
  }
  if (rest.empty() || rest.back() != '>') return false;
  rest.remove_suffix(1);
  // "2> nul" and ">> nul" are the shell's own business.
  if (!rest.empty() &&
      (rest.back() == '>' ||
       std::isdigit(static_cast<unsigned char>(rest.back())))) {
    return false;
  }
  // Set only on success: after a false return the caller's line is untouched, redirection
  // included.
  line = rest;
  return true;
}

// Quotes go only as a pair, and case is kept: "\Games" in quotes becomes /Games.
std::string directoryArgument(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  std::string directory(text);
  std::replace(directory.begin(), directory.end(), '\\', '/');
  return directory;
}

// Text that a shell shows as it stands in its prompt.
std::string quotedForPrompt(std::string_view text, ShellKind kind) {
  std::string out;
  for (char c : text) {
    switch (kind) {
      case ShellKind::Bash:
      case ShellKind::Posix:
        if (c == '\\' || c == '$' || c == '`') out += '\\';
        break;
      case ShellKind::Zsh:
        if (c == '%') out += '%';
        break;
      case ShellKind::Fish:
        // The text lands inside the single quotes of the function that shellStart writes, where
        // fish treats only these two characters specially.
        if (c == '\\' || c == '\'') out += '\\';
        break;
    }
    out += c;
  }
  return out;
}

}  // namespace

Parsed parse(std::string_view line) {
  Parsed parsed;
  // Comes first so that the tests below see the bare command: "cls > nul" is still ClearScreen.
  parsed.discardOutput = stripNul(line);
  std::string_view text = trim(line);
  std::string lowered = lower(text);

  if (lowered == "cls") {
    parsed.kind = Kind::ClearScreen;
  } else if (text.size() == 2 &&
             std::isalpha(static_cast<unsigned char>(text[0])) &&
             text[1] == ':') {
    parsed.kind = Kind::Drive;
  } else if (lowered.starts_with("cd") &&
             (lowered.size() == 2 || lowered[2] == ' ' || lowered[2] == '\t' ||
              lowered[2] == '/' || lowered[2] == '\\' || lowered[2] == '.')) {
    parsed.kind = Kind::ChangeDirectory;
    parsed.text = directoryArgument(text.substr(2));
  } else if (startsWithWord(text, "command")) {
    parsed.kind = Kind::Shell;
    std::size_t prompt = lowered.find("prompt=");
    if (prompt != std::string::npos) {
      // An offset found in `lowered` holds for `text`, as lowering keeps the length; taking it
      // from `text` keeps the prompt's case. Without "prompt=" the text stays empty.
      parsed.text = std::string(text.substr(prompt + 7));
    }
  } else {
    parsed.kind = Kind::Run;
    parsed.text = std::string(text);
  }
  return parsed;
}

ShellKind shellKindOf(std::string_view shellPath) {
  std::size_t slash = shellPath.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? shellPath : shellPath.substr(slash + 1);
  if (name == "bash") return ShellKind::Bash;
  if (name == "zsh") return ShellKind::Zsh;
  if (name == "fish") return ShellKind::Fish;
  return ShellKind::Posix;
}

std::string promptFor(std::string_view dosPrompt, ShellKind kind) {
  std::string out;
  std::string literal;
  auto flush = [&] {
    out += quotedForPrompt(literal, kind);
    literal.clear();
  };
  for (std::size_t i = 0; i < dosPrompt.size(); ++i) {
    char c = dosPrompt[i];
    // A '$' at the very end has no code after it and is kept as text, which also keeps the ++i
    // below in range.
    if (c != '$' || i + 1 == dosPrompt.size()) {
      literal += c;
      continue;
    }
    char code = static_cast<char>(
        std::tolower(static_cast<unsigned char>(dosPrompt[++i])));
    switch (code) {
      case '_':
        literal += '\n';
        break;
      case 'g':
        literal += '>';
        break;
      case 'l':
        literal += '<';
        break;
      case 'q':
        literal += '=';
        break;
      case 'b':
        literal += '|';
        break;
      case '$':
        literal += '$';
        break;
      case 'p':
        // Text gathered so far is quoted and written first, keeping the order; the directory part
        // must go in unquoted or the shell would show it literally.
        flush();
        switch (kind) {
          case ShellKind::Bash:
          case ShellKind::Posix:
            out += "$PWD";
            break;
          case ShellKind::Zsh:
            out += "%/";
            break;
          case ShellKind::Fish:
            // Closes the surrounding single quote, runs pwd and opens the quote again: "$p$g" ends
            // up as ''(pwd)'>' in the function.
            out += "'(pwd)'";
            break;
        }
        break;
      default:
        break;  // drive, time, date, escape: nothing on Linux
    }
  }
  flush();
  return out;
}

ShellStart shellStart(const std::string& shellPath,
                      std::string_view dosPrompt) {
  ShellStart start;
  ShellKind kind = shellKindOf(shellPath);
  std::string prompt = promptFor(dosPrompt, kind);
  switch (kind) {
    case ShellKind::Bash:
      // No start-up files: they would set a prompt of their own.
      start.arguments = {shellPath, "--norc", "-i"};
      start.environment = {"PS1=" + prompt};
      break;
    case ShellKind::Zsh:
      start.arguments = {shellPath, "-f", "-i"};
      start.environment = {"PS1=" + prompt, "PROMPT=" + prompt};
      break;
    case ShellKind::Fish:
      // Fish has no PS1: a prompt function given after its own start-up.
      start.arguments = {
          shellPath, "-i", "-C",
          "function fish_prompt; printf '%s' '" + prompt + "'; end"};
      break;
    case ShellKind::Posix:
      start.arguments = {shellPath, "-i"};
      // An interactive POSIX shell reads the file that ENV names, so an empty one keeps PS1 as set
      // here.
      start.environment = {"PS1=" + prompt, "ENV=/dev/null"};
      break;
  }
  // Must follow the switch, as it overrides what was chosen there: --norc and -f are dropped too,
  // so start-up files are read.
  if (dosPrompt.empty()) {
    // No prompt asked for: the user's shell as it comes.
    start.arguments = {shellPath, "-i"};
    start.environment.clear();
  }
  return start;
}

}  // namespace golf::command_line
