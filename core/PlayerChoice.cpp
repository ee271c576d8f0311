#include "core/PlayerChoice.h"

#include <stdexcept>

#include "core/Core.h"
#include "core/Keys.h"
#include "core/SamplePlayer.h"

namespace golf {

namespace {

constexpr const char* testSamples[] = {"aha", "golf", "woods", "splash"};
// The longest name of the samples the programs play.
constexpr const char* longestSampleName = "sinkputt";

void showPlayerMenu(ConsoleScreen& screen) {
  screen.moveCursor(8, 1);
  screen.streamLine(
      " Please press the number of the sound player program to try");
  for (std::size_t i = 0; i < playerTable.size(); ++i) {
    screen.moveCursor(10 + static_cast<int>(i), 1);
    screen.streamLine(playerTable[i].menuLine);
  }
}

void playTestSamples(Core& core) {
  for (const char* sample : testSamples) core.samples.playSample(sample);
}

void showTrialQuestion(ConsoleScreen& screen) {
  screen.moveCursor(15, 1);
  screen.streamLine(" Press y to use this sound player");
  screen.moveCursor(16, 1);
  screen.streamLine(
      " or if you didn't hear anything then press n to try a different "
      "player");
}

// A command the interpreter could never be handed with a sample: a
// damaged file, to be named rather than the interpreter blamed. Where
// lines have no limit, any command is run as it stands.
void checkCommandLength(const Platform& platform, const std::string& command) {
  const std::optional<std::size_t> limit = platform.longestCommand();
  if (!limit) return;
  const std::size_t longest =
      *limit - sampleCommandLine("", longestSampleName).size();
  if (command.size() <= longest) return;
  throw FatalError(std::string(configFileName) +
                   ": its sound-player command is " +
                   std::to_string(command.size()) +
                   " characters long, longer than a command line can be (" +
                   std::to_string(longest) + " at most); delete " +
                   configFileName + " to choose the sound player again");
}

// Why the choice comes up although there is a kavrin.cfg, above the menu:
// the platform's message (its first letter a capital) in words over rows
// 3 to 5, then the request.
void showUnreadableConfig(ConsoleScreen& screen, std::string message) {
  constexpr int firstRow = 3, lastRow = 5;
  constexpr std::size_t width = screenColumns - 2;
  if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') {
    message[0] = static_cast<char>(message[0] - 'a' + 'A');
  }
  int row = firstRow;
  std::string_view rest = message;
  while (!rest.empty() && row <= lastRow) {
    std::size_t take = rest.size();
    if (take > width) {
      const std::size_t blank = rest.rfind(' ', width);
      take = blank == std::string_view::npos || blank == 0 ? width : blank;
    }
    screen.moveCursor(row++, 1);
    screen.streamLine(" " + std::string(rest.substr(0, take)));
    rest.remove_prefix(take);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  screen.moveCursor(row, 1);
  screen.streamLine(" Please choose the sound player again.");
}

}  // namespace

bool isReplayKey(const KeyPress& key) {
  return key.keyCode >= keys::scanF1 && key.keyCode <= keys::scanF5;
}

PlayerCommandFile readPlayerCommand(Platform& platform) {
  // A file that is there but cannot be read falls back to the choice too;
  // writing the choice then keeps it, or says why it cannot be replaced.
  std::optional<std::string> content;
  try {
    content = platform.readFile(configFileName);
  } catch (const FatalError& error) {
    return PlayerCommandFile{std::nullopt, error.what()};
  }
  if (!content || content->empty()) return {};
  std::string_view line = *content;
  line = line.substr(0, line.find_first_of("\r\n"));
  const auto first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {std::string{}, std::nullopt};
  line.remove_prefix(first);
  std::string command(line.substr(0, line.find(',')));
  checkCommandLength(platform, command);
  return {std::move(command), std::nullopt};
}

void writePlayerCommand(Platform& platform, const std::string& command,
                        bool keepUnreadable) {
  const std::string content = command + "\r\n";
  if (keepUnreadable) {
    platform.replaceKeepingOld(configFileName, content);
  } else {
    platform.writeFile(configFileName, content);
  }
}

void choosePlayer(Core& core, const PlayerChoiceRules& rules,
                  bool keepUnreadable) {
  if (!rules.keyWait) {
    throw std::invalid_argument("choosePlayer needs the program's key wait");
  }
  ConsoleScreen& screen = core.screen;
  for (;;) {
    eraseRows(screen, 15, 16);
    showPlayerMenu(screen);
    const KeyPress choice = [&] {
      const WaitingFor answers(core.keyboard, digitsBetween('1', '3'));
      return rules.keyWait();
    }();
    const float number = choice.keyValue;
    if (number != 1 && number != 2 && number != 3) continue;
    core.samples.playerCommand =
        playerTable[static_cast<std::size_t>(number) - 1].command;

    KeyPress answer;
    do {
      playTestSamples(core);
      showTrialQuestion(screen);
      // Any key but y (F1 to F5 play the samples again) chooses anew.
      const WaitingFor answers(core.keyboard, anyKeyOr({"y", "n"}));
      answer = rules.keyWait();
    } while (isReplayKey(answer));

    const bool accepted = answer.keyText == "y" ||
                          (rules.acceptUpperCaseYes && answer.keyLower == "y");
    if (accepted) {
      writePlayerCommand(core.platform, core.samples.playerCommand,
                         keepUnreadable);
      return;
    }
  }
}

void loadOrChoosePlayer(Core& core, const PlayerChoiceRules& rules) {
  const PlayerCommandFile file = readPlayerCommand(core.platform);
  if (file.command) {
    core.samples.playerCommand = *file.command;
    return;
  }
  if (rules.onChoiceBegun) rules.onChoiceBegun();
  if (file.unreadable) showUnreadableConfig(core.screen, *file.unreadable);
  choosePlayer(core, rules, file.unreadable.has_value());
  if (rules.afterChoice) {
    rules.afterChoice();
  } else {
    eraseRows(core.screen, 2, 24);
  }
}

}  // namespace golf
