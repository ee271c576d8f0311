// The bag of clubs: its panel at the foot of the screen, the three-line club
// prompt and the two-key club dialogue. The game and the driving range use
// the same panel, prompt and dialogue; the rules below carry the few things
// in which they differ.
#pragma once

#include <functional>
#include <string_view>

#include "core/ConsoleScreen.h"
#include "core/KeyWait.h"

namespace golf {

struct Core;

enum class ClubKind { Wood, Iron, PitchingWedge };

struct ClubChoice {
  ClubKind kind = ClubKind::Wood;
  int number = 0;  // 1..9 for a wood or an iron, 0 for the pitching wedge
  // Wood n: n; iron n: n + 9.5; pitching wedge: 20. The swing lowers the
  // irons' and the wedge's by 5 before the distance is worked out.
  float clubValue = 0;
};

// Rows 20 to 23: `owner` (the game's 8-character player name, or nothing)
// and " This Is Your Bag Of Clubs: ", then woods, irons and wedge with their
// distance labels at columns 5 and 20; with `withLeaveLine` also the F10
// line on row 25.
void writeClubBag(Core& core, std::string_view owner, bool withLeaveLine,
                  OutputPath path);

// Row 14: " Choose Your Club." and its blanks, through the console stream.
void writeClubPromptHead(Core& core);
// Rows 15 and 16: the irons, woods and wedge hint; with `blankRow16` the
// left half of row 16 is blanked first.
void writeClubPromptRest(Core& core, OutputPath path, bool blankRow16);
// The game's prompt: the head through the stream, the rest on the screen
// path with row 16 blanked.
void showClubPrompt(Core& core);

struct ClubDialogueRules {
  // The program's key wait (the game's has the recall and leave keys).
  std::function<KeyPress()> waitKey;
  // The range echoes the first key as typed; the game its lower-cased text.
  bool echoAsTyped = false;
  // The game clears rows 14 to 17 (left half) before the echo.
  bool clearsPromptRows = true;
  // Woods above this number are refused (the game: 4; the range: 9).
  int largestWood = 4;
};

enum class ClubAnswer {
  Chosen,   // `club` holds the club
  Ignored,  // the first key meant nothing; nothing was drawn
  Refused,  // the second key meant nothing, or the wood is not in the bag
};
struct ClubAttempt {
  ClubAnswer answer = ClubAnswer::Ignored;
  ClubChoice club;
};

// One round of the dialogue: the first key (1..9 or p), its echo on row
// 14, the second key (i or w, or w after p). The caller decides what a
// refusal leads to (the game draws the prompt again and asks anew).
ClubAttempt askClub(Core& core, const ClubDialogueRules& rules);

}  // namespace golf
