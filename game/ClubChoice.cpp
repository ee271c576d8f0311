/*
 * Runs the shared club bag and club dialogue with the game's player name, key wait and rules; the
 * first showing writes to the screen, the redraw through the stream.
 */
#include "game/ClubChoice.h"

#include "core/Core.h"

namespace golf::kavrin {

void showClubBag(Game& game) {
  writeClubBag(game.core, game.profile.playerName, true, OutputPath::Screen);
  showClubPrompt(game);
}

void showClubPrompt(Game& game) { golf::showClubPrompt(game.core); }

void redrawClubBag(Game& game) {
  writeClubBag(game.core, game.profile.playerName, true, OutputPath::Stream);
  writeClubPromptRest(game.core, OutputPath::Stream, true);
  showClubPrompt(game);
}

ClubChoice chooseClub(Game& game) {
  const ClubDialogueRules rules{
      .waitKey = [&game] { return game.waitKey(); },
      .echoAsTyped = false,
      .clearsPromptRows = true,
      .largestWood = 4,
  };
  for (;;) {
    // From here on the help key shows the bag.
    game.round.recall = Recall::ClubBag;
    const ClubAttempt attempt = askClub(game.core, rules);
    if (attempt.answer == ClubAnswer::Chosen) {
      if (attempt.club.kind == ClubKind::PitchingWedge) {
        // Only ever set here: choosing another club leaves the flag as it was.
        game.round.pitchingWedgeShot = true;
      }
      return attempt.club;
    }
    // Any answer but Chosen or Refused asks again with the prompt left as it stands.
    if (attempt.answer == ClubAnswer::Refused) showClubPrompt(game);
  }
}

}  // namespace golf::kavrin
