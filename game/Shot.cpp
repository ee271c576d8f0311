/*
 * Plays a hole shot by shot until the ball is on the green. Each pass takes a club and a swing,
 * picks the kind of shot from club and lie, and works out the result from random draws; full and
 * short shots share one flight step. The round record carries the values between steps, so
 * distance, offset and lie must be set before the report reads them. A reported shot has its
 * stroke counted by the report, while one that reaches the green returns without a report. Adding
 * or reordering draws changes what a scripted generator produces.
 */
#include "game/Shot.h"

#include "core/Core.h"
#include "core/Exact.h"
#include "core/ShotDistance.h"
#include "core/SwingMeter.h"
#include "game/ClubChoice.h"
#include "game/Green.h"
#include "game/ShotReport.h"

namespace golf::kavrin {

namespace {

// Each formula is worked out exactly from the single-precision values it
// reads; only what is stored is rounded to single precision.
float draw(Game& game) { return game.core.random->next(); }

void swing(Game& game) {
  game.round.meterStop = 0;
  // Armed for each swing; a report with a fairway lie uses it up and a penalty cancels it.
  game.round.applausePending = true;
  game.round.meterStop = runSwingMeter(game.core);
}

ShotEnd onTheGreen(Game& game, float yards) {
  RoundState& round = game.round;
  round.lie = Terrain::Fairway;
  // Less than 4 feet for each yard: 10 yards and a draw of 0.5 give 20 feet. The parameter is a
  // copy, so sandShot can pass pinDistance although it is overwritten here.
  round.pinDistance = floorToFloat(Exact(draw(game)) * yards * 4);
  return ShotEnd::OnGreen;
}

ShotEnd besideTheGreen(Game& game) {
  RoundState& round = game.round;
  // k is 1, 2 or 3: a draw of 0.5 gives floor(1.5) + 1 = 2, the lake.
  const int k = static_cast<int>(floorToFloat(Exact(draw(game)) * 3)) + 1;
  if (k == 2) {
    round.lie = Terrain::BigLake;
  } else {
    round.lie = Terrain::SandTrap;
    round.greensideSand = true;
  }
  showShotReport(game);
  return ShotEnd::Reported;
}

ShotEnd fairwayTest(Game& game) {
  RoundState& round = game.round;
  const PlayerProfile& profile = game.profile;
  ConsoleScreen& screen = game.core.screen;
  // A higher handicap widens the fairway and more swing power narrows it: handicap 10, power 1 and
  // a fairway width of 30 leave about 21 yards. The ball must be less than that off line to count
  // as on the fairway.
  const Exact width = Exact(profile.handicap) * 1.1f -
                      Exact(round.swingPower) * 20 +
                      round.currentHole.fairwayWidth;
  if (width > round.offLine) {
    round.lie = Terrain::Fairway;
  } else {
    screen.moveCursor(1, 1);
    const bool hook = profile.problemArea == ProblemArea::Hook;
    const bool slice = profile.problemArea == ProblemArea::Slice;
    if (hook) {
      screen.writeText("You Hooked ");
      round.lie = round.currentHole.leftTerrain;
    } else if (slice) {
      screen.writeText("YOU Sliced ");
      round.lie = round.currentHole.rightTerrain;
    }
    if ((hook || slice) && round.offLine > 50) screen.writeLine("Outa SIGHT.");
  }
  showShotReport(game);
  return ShotEnd::Reported;
}

// From the flight on: the spread, the new distance and where it lies.
ShotEnd spreadAndLie(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  const float h = game.profile.handicap;
  const float d = round.shotDistance;
  const Exact rest = Exact(round.distanceToHole) - d;

  // The angle D x 0.003 is a product of two floats, exact in a double.
  Exact slope = tangent(static_cast<double>(d) * 0.003f);
  if (slope.sign() < 0) slope = -slope;
  // With handicap 10, a draw of 0.5 and a slope of 0.6 this is 0.5 x 36 x 0.6 / 0.6 = 18 yards off
  // line. If 150 yards are left along the line, n becomes floor(sqrt(18 x 18 + 150 x 150)) = 151.
  round.offLine =
      roundQuotient(Exact(draw(game)) * (Exact(h) * 2 + 16) * slope, 0.6f);
  const Exact off = round.offLine;
  const float n = floorSqrt(off * off + rest * rest);
  round.pinDistance = n;
  if (rest.sign() < 0 && n >= 20) {
    screen.moveCursor(8, 1);
    screen.streamLine(" Too Much Club, You're Over The Green");
    screen.moveCursor(1, 1);
  }
  // Kept before distanceToHole changes, because a penalty puts the ball back at this distance.
  round.previousDistance = round.distanceToHole;
  round.distanceToHole = n;

  // n is a whole number, so the bands are 26 and up, 16 to 25, 2 to 15, and 0 or 1.
  if (n > 25) return fairwayTest(game);
  if (n > 15) return besideTheGreen(game);
  if (n > 1) return onTheGreen(game, n);
  round.pinDistance = 0;  // at the hole: the lie stays as it was
  return ShotEnd::OnGreen;
}

ShotEnd fullShot(Game& game, float clubValue) {
  RoundState& round = game.round;
  Core& core = game.core;
  core.samples.playSample("golf");
  if (isGreatSwing(round.meterStop)) core.samples.playSample("fh");
  const float reach = fullShotDistance(game.profile.handicap, clubValue,
                                       static_cast<float>(draw(game)));
  round.shotDistance = poweredDistance(reach, round.swingPower);
  pauseFor(core, roundQuotient(round.shotDistance, 250));  // in the air
  return spreadAndLie(game);
}

// A short hop of 0 to 34 yards after a tree, a dub or a misused driver.
ShotEnd shortShot(Game& game) {
  game.round.shotDistance = floorToFloat(Exact(draw(game)) * 35);
  return spreadAndLie(game);
}

ShotEnd treeCheck(Game& game, float clubValue) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  screen.moveCursor(5, 1);
  // The handicap raises the draw needed for a full shot: handicap 10 needs 0.56, as 28 - 10 = 18,
  // and handicap 30 needs 0.96.
  const float x = floorToFloat(Exact(draw(game)) * 50 - game.profile.handicap);
  if (x >= 18) return fullShot(game, clubValue);
  if (round.lie == Terrain::Trees) {
    game.core.samples.playSample("woods");
    screen.streamLine(" You Hit A Tree. Try Again.");
  } else if (round.lie == Terrain::DeepRough) {
    screen.streamLine(" You Dubbed It.");
    screen.streamLine(" What Did You Say Your Handicap Was ?");
  }
  return shortShot(game);
}

ShotEnd driverRule(Game& game) {
  ConsoleScreen& screen = game.core.screen;
  game.core.samples.playSample("swing");
  screen.moveCursor(5, 1);
  screen.streamLine(" Where Did You Learn To Play Golf, HUH??");
  screen.streamLine(" You Don't Hit A Driver In The Fairway");
  return shortShot(game);
}

ShotEnd sandShot(Game& game) {
  RoundState& round = game.round;
  ConsoleScreen& screen = game.core.screen;
  game.core.samples.playSample("sand");
  screen.moveCursor(1, 1);
  const int spread =
      game.profile.problemArea == ProblemArea::SandTrapPlay ? 100 : 150;
  // Not rounded: only compared.
  const Exact x = Exact(draw(game)) * spread - game.profile.handicap;
  // With handicap 10 the ball gets out from a draw of about 0.153 (23 / 150), or 0.23 (23 / 100)
  // for a player whose problem is sand.
  if (x >= 13) return onTheGreen(game, round.pinDistance);
  screen.streamLine(" You Dubbed It. Shot Still In The Trap.");
  // distanceToHole and pinDistance are left alone, so the next try is played from the same spot.
  round.lie = Terrain::SandTrap;
  round.shotDistance = 0;
  showShotReport(game);
  showClubPrompt(game);
  return ShotEnd::Reported;
}

}  // namespace

ShotKind dispatchShot(Game& game, ClubChoice& club) {
  const RoundState& round = game.round;
  if (club.clubValue >= 8) {
    if (round.lie == Terrain::SandTrap) return ShotKind::SandShot;
    // Changes the caller's club, 8 becoming 3. playHole chooses a new club on each pass, so a
    // value is not lowered twice.
    club.clubValue -= 5;
    return ShotKind::FullShot;
  }
  if (round.lie == Terrain::DeepRough || round.lie == Terrain::Trees) {
    return ShotKind::TreeCheck;
  }
  // No strokes yet means the tee shot. A penalty can put the ball back on the tee with strokes
  // counted, so penaltyTaken lifts the rule.
  if (club.clubValue == 1 && round.holeStrokes > 0 && !round.penaltyTaken) {
    return ShotKind::DriverRule;
  }
  return ShotKind::FullShot;
}

ShotEnd playShot(Game& game, ShotKind kind, const ClubChoice& club) {
  switch (kind) {
    case ShotKind::FullShot:
      return fullShot(game, club.clubValue);
    case ShotKind::TreeCheck:
      return treeCheck(game, club.clubValue);
    case ShotKind::DriverRule:
      return driverRule(game);
    case ShotKind::SandShot:
      return sandShot(game);
  }
  return ShotEnd::Reported;
}

void playHole(Game& game) {
  RoundState& round = game.round;
  for (;;) {
    ClubChoice club = chooseClub(game);
    swing(game);
    const std::optional<float> power = swingPowerFor(round.meterStop);
    if (!power) {
      // A void swing: nothing is counted, the club is asked for again.
      game.core.screen.moveCursor(16, 1);
      game.core.screen.spaces(40, OutputPath::Screen);
      showClubPrompt(game);
      continue;
    }
    round.swingPower = *power;
    const ShotKind kind = dispatchShot(game, club);
    if (playShot(game, kind, club) == ShotEnd::OnGreen) {
      arriveOnGreen(game);
      return;
    }
  }
}

}  // namespace golf::kavrin
