#include "game/HotKeys.h"

#include "core/Keys.h"
#include "game/ClubChoice.h"
#include "game/HolePanel.h"
#include "game/HoleScore.h"
#include "game/LeaveGame.h"
#include "game/RoundSummary.h"
#include "game/ShotReport.h"

namespace golf::kavrin {

namespace {

bool isF1(const KeyPress& key) { return key.keyText == keys::F1; }
bool isF2(const KeyPress& key) { return key.keyText == keys::F2; }

// The green's views come back only while its ball is still out of the
// hole: once a putt drops it, a recall would let it be putted again.
bool greenInPlay(const RoundState& round) { return round.greenShown; }

[[noreturn]] void goToGreen(GreenView view) { throw GreenTransfer{view}; }

}  // namespace

void installHotKeys(Game& game) {
  RoundState& round = game.round;
  HotKeyTable& table = game.keyWait.hotKeys();
  table.clear();
  game.keyWait.onEachWait([&round] { round.recallActive = false; });

  // F1 or F2 after a putt's report: the report again, then the green.
  table.add(
      {[&round](const KeyPress& key) {
         return (isF1(key) || isF2(key)) && round.puttShown &&
                greenInPlay(round);
       },
       [](KeyPress&) -> HotKeyResult { goToGreen(GreenView::PuttReport); }});
  // F1 at the putting screen's wait: the screen again.
  table.add({[&round](const KeyPress& key) {
               return isF1(key) &&
                      round.ballRecall == BallRecall::PuttingScreen &&
                      greenInPlay(round);
             },
             [](KeyPress&) -> HotKeyResult {
               goToGreen(GreenView::RedrawGreenScreen);
             }});
  // Esc: the exit menu; its answer is the wait's key.
  table.add({[](const KeyPress& key) { return key.keyText == keys::Esc; },
             [&game](KeyPress& key) {
               key = exitMenu(game);
               return HotKeyResult::ReturnKey;
             }});
  // F1 at a club prompt: the bag and the prompt again.
  table.add({[&round](const KeyPress& key) {
               return isF1(key) && round.recall == Recall::ClubBag;
             },
             [&game](KeyPress&) {
               redrawClubBag(game);
               return HotKeyResult::WaitAgain;
             }});
  // F1 after a putt was struck: the green again, a real putt follows.
  table.add({[&round](const KeyPress& key) {
               return isF1(key) && round.recall == Recall::Green &&
                      greenInPlay(round);
             },
             [&round](KeyPress&) -> HotKeyResult {
               round.recallActive = true;
               goToGreen(GreenView::GreenScreen);
             }});
  // F1 at the hole's score panel: the panel again, nothing counted.
  table.add({[&round](const KeyPress& key) {
               return isF1(key) && round.recall == Recall::HoleScore;
             },
             [&game](KeyPress&) {
               game.round.recallActive = true;
               writeHoleScorePanel(game);
               return HotKeyResult::WaitAgain;
             }});
  // F1 at the play-again question: the score card and the record again.
  table.add({[&round](const KeyPress& key) {
               return isF1(key) && round.recall == Recall::ScoreCard;
             },
             [&game](KeyPress&) {
               game.round.recallActive = true;
               recallRoundSummary(game);
               return HotKeyResult::WaitAgain;
             }});
  // F2 before the first shot of a hole: the panel and the club prompt;
  // the prompt then gets F2, which it does not take, and asks again.
  table.add({[&round](const KeyPress& key) {
               return isF2(key) && round.ballRecall == BallRecall::HolePanel;
             },
             [&game](KeyPress&) {
               game.round.recallActive = true;
               showHolePanel(game);
               return HotKeyResult::ReturnKey;
             }});
  // F2 after a shot report: the report again.
  table.add({[&round](const KeyPress& key) {
               return isF2(key) && round.ballRecall == BallRecall::ShotReport;
             },
             [&game](KeyPress&) {
               game.round.recallActive = true;
               recallShotReport(game);
               return HotKeyResult::WaitAgain;
             }});
  // F2 at the putting screen's wait, with or without the approach line.
  table.add({[&round](const KeyPress& key) {
               return isF2(key) &&
                      (round.ballRecall == BallRecall::PuttingScreen ||
                       round.ballRecall ==
                           BallRecall::PuttingScreenWithApproach) &&
                      greenInPlay(round);
             },
             [](KeyPress&) -> HotKeyResult {
               goToGreen(GreenView::RedrawGreenScreen);
             }});
}

}  // namespace golf::kavrin
