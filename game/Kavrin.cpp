#include "game/Kavrin.h"

#include "core/Core.h"
#include "core/DataFiles.h"
#include "game/ClubChoice.h"
#include "game/Courses.h"
#include "game/Game.h"
#include "game/HolePanel.h"
#include "game/HolePicture.h"
#include "game/HotKeys.h"
#include "game/LeaveGame.h"
#include "game/PlayerSetup.h"
#include "game/RoundSummary.h"
#include "game/Shot.h"
#include "game/Startup.h"
#include "game/Title.h"

namespace golf::kavrin {

namespace {

// Nothing of a run survives into the next one but the files on disk.
void restartGame(Game& game) {
  game.round = RoundState{};
  game.profile = PlayerProfile{};
  game.terrainNames = TerrainNames{};
  game.keyWait.lastKey() = KeyPress{};
  game.core.samples.playerCommand.clear();
  game.core.tones.resetMusicState();
  game.core.keyboard.disarmLeaveKey();
}

void startUp(Game& game) {
  setUpScreen(game.core);
  removeStaleTemporaries(game.core.platform);
  loadPlayerCommand(game);
  game.core.random->seedFromClock(game.core.platform);
  showTitle(game);
  armLeaveKey(game);
  readTerrainNames(game);
  askPlayerProfile(game);
}

void startHole(Game& game) {
  game.core.screen.clearScreen();
  readNextHole(game);
  game.round.totalPar += game.round.currentHole.par;
  drawHolePicture(game);
  showHolePanel(game);
}

void playRound(Game& game) {
  RoundState& round = game.round;
  round.holeNumber = 1;
  chooseCourse(game);
  while (round.holeNumber != 19) {
    startHole(game);
    showClubBag(game);
    round.lie = Terrain::Fairway;
    playHole(game);
  }
  // Ends in the play-again question: a restart or the farewell.
  showRoundSummary(game);
}

}  // namespace

void runGame(Game& game) {
  installHotKeys(game);
  for (;;) {
    restartGame(game);
    try {
      startUp(game);
      playRound(game);
      return;
    } catch (const RestartGame&) {
      // Play again: round the loop, from the screen set-up on.
    } catch (const EndProgram&) {
      return;
    }
  }
}

void runGame(Platform& platform) {
  Game game(platform);
  runGame(game);
}

}  // namespace golf::kavrin
