/*
 * Runs the whole practice: the start-up once, then placement, putting and the sank message for
 * each ball until the player wants no more. The run ends when showSankMessage returns false, or
 * when the Esc question throws EndPractice from any depth below runPractice.
 */
#include "practice/Tolvek.h"

#include "core/DataFiles.h"
#include "core/PlayerChoice.h"

namespace golf::tolvek {

namespace {

// kavrin.cfg, or the choice by ear when it cannot be read.
void loadPlayerCommand(Practice& practice) {
  removeStaleTemporaries(practice.core.platform);
  loadOrChoosePlayer(
      practice.core,
      PlayerChoiceRules{
          .keyWait = [&practice] { return practiceKeyWait(practice); },
          .acceptUpperCaseYes = false,
          .onChoiceBegun =
              [&practice] {
                // From here a "no" at the Esc question returns to the choice instead of throwing,
                // as no view loop is running yet.
                practice.state.practiceContext = PracticeContext::PlayerChoice;
              },
          .afterChoice = nullptr,
      });
}

}  // namespace

void startPractice(Practice& practice) {
  showSmallProgramTitle(practice.core, 20, " tolvek", 3.0f);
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
