#include "practice/Tolvek.h"

#include "core/DataFiles.h"
#include "core/PlayerChoice.h"

namespace golf::tolvek {

namespace {

// kavrin.cfg, or the choice by ear when it cannot be read.
void loadPlayerCommand(Practice& practice) {
  Core& core = practice.core;
  removeStaleTemporaries(core.platform);
  if (auto command = readPlayerCommand(core.platform)) {
    core.samples.playerCommand = *command;
    return;
  }
  practice.state.practiceContext = contextPlayerChoice;
  choosePlayer(core,
               PlayerChoiceRules{
                   .keyWait = [&practice] { return practiceKeyWait(practice); },
                   .acceptUpperCaseYes = false,
               });
  eraseRows(practice.core.screen, 2, 24);
}

}  // namespace

void startPractice(Practice& practice) {
  Core& core = practice.core;
  setUpScreen(core);
  core.tones.resetMusicState();
  core.screen.moveCursor(1, 20);
  core.screen.streamLine(" tolvek");
  pauseFor(core, 3.0f);
  loadPlayerCommand(practice);
  practiceFanfare(practice);
}

void runPractice(Practice& practice) {
  try {
    startPractice(practice);
    do {
      placeBall(practice);
      showPuttingScreen(practice);
    } while (showSankMessage(practice));
  } catch (const EndPractice&) {
  }
}

void runPractice(Platform& platform) {
  Practice practice(platform);
  runPractice(practice);
}

}  // namespace golf::tolvek
