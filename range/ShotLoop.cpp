#include "core/ClubBag.h"
#include "core/ShotDistance.h"
#include "core/SwingMeter.h"
#include "range/Range.h"

namespace golf::murzel {

namespace {

// The range's club dialogue: its own key wait, keys compared as typed in
// either case, the first key echoed as typed, rows 14 to 17 left as they
// are, and all nine woods in the bag.
ClubDialogueRules rangeClubRules(Range& range) {
  return ClubDialogueRules{
      .waitKey = [&range] { return rangeWaitKey(range); },
      .echoAsTyped = true,
      .clearsPromptRows = false,
      .largestWood = 9,
  };
}

// Steps 4 and 5: the prompt, then the dialogue until a club is chosen. A
// first key without meaning is waited past; a second one restarts the
// whole shot.
ClubChoice chooseRangeClub(Range& range) {
  Core& core = range.core;
  const ClubDialogueRules rules = rangeClubRules(range);
  while (true) {
    try {
      writeClubPromptHead(core);
      writeClubPromptRest(core, OutputPath::Stream, false);
      ClubAttempt attempt;
      do {
        attempt = askClub(core, rules);
      } while (attempt.answer == ClubAnswer::Ignored);
      if (attempt.answer == ClubAnswer::Refused) throw RestartShotLoop{};
      return attempt.club;
    } catch (const RestartClubDialogue&) {
    }
  }
}

// Steps 10 to 12: the shot line and the exit prompt, shown again by the
// recall key and by a "no" at the exit question.
void reportRangeShot(Range& range) {
  Core& core = range.core;
  while (true) {
    try {
      core.screen.moveCursor(3, 1);
      core.screen.streamText(" Your shot went");
      core.screen.writeNumber(range.state.shotDistance, OutputPath::Stream);
      core.screen.streamLine("yards");
      core.screen.moveCursor(5, 1);
      core.screen.streamLine(" Press e to exit or any other key to continue");
      range.state.rangeContext = RangeContext::ShotReported;
      const WaitingFor answers(core.keyboard, anyKeyOr({"e"}));
      const KeyPress key = rangeWaitKey(range);
      if (key.keyLower != "e") return;
      playGreetingSounds(range);
      core.screen.clearScreen();
      throw EndRange{};
    } catch (const ShowShotLineAgain&) {
    }
  }
}

}  // namespace

void redrawRangeClubBag(Range& range) {
  writeClubBag(range.core, "", false, OutputPath::Stream);
  writeClubPromptRest(range.core, OutputPath::Stream, true);
}

void playRangeShot(Range& range) {
  Core& core = range.core;
  RangeState& state = range.state;
  state.rangeContext = RangeContext::ChoosingClub;
  core.random->seedFromClock(core.platform);
  eraseRows(range.core.screen, 2, 24);
  writeClubBag(core, "", false, OutputPath::Screen);
  state.club = chooseRangeClub(range);

  state.meterStop = runSwingMeter(core);
  const std::optional<float> power = swingPowerFor(state.meterStop);
  if (!power) throw RestartShotLoop{};  // a void swing: nothing counted
  state.swingPower = *power;

  // Irons and the wedge as in the game; the 8 and 9 woods count as the 3
  // and 4 woods.
  if (state.club.clubValue >= 8) state.club.clubValue -= 5;

  core.samples.playSample("golf");
  if (isGreatSwing(state.meterStop)) core.samples.playSample("fh");

  const float distance =
      fullShotDistance(0, state.club.clubValue, core.random->next());
  state.shotDistance = poweredDistance(distance, state.swingPower);
  reportRangeShot(range);
}

}  // namespace golf::murzel
