// What the page says and does where the browser gives it no sound output
// or a coarse clock, checked alike in each browser engine: through a
// GamePage and the page's own script alone.
import assert from "node:assert/strict";
import { waitForAsync, sleep } from "./harness.mjs";
import { findNotes, ladderFrom } from "../site/notes.mjs";

export const noOutputText = "No sound output could be started in this browser: the programs run silently; " +
  "'show the meter' shows the notes.";
export const coarseClockText = (ms) => `This browser rounds its clock to ${ms} ms: ` +
  "the meters cannot take the note you heard; 'show the meter' shows the notes.";
const offer = " show the meter";

export const statusText = (game) => game.page.evaluate(() => document.getElementById("status").textContent);

export async function statusSays(game, text, timeout = 5000) {
  await waitForAsync(game.page, (t) => document.getElementById("status").textContent === t, text,
    { timeout, every: 50 }).catch(async () => {
    assert.fail(`the status line should say "${text}"; it says "${await statusText(game)}"`);
  });
}

const meterChecked = (game) => game.page.evaluate(() => document.getElementById("show-meter").checked);

// The status line's offer taken: the meter is shown, and the offer goes.
async function takeOffer(game, text) {
  await game.page.evaluate(() => document.querySelector("#status button").click());
  assert.equal(await meterChecked(game), true);
  await statusSays(game, text);
}

// murzel (its player chosen) on a page whose output never starts: the
// program starts 2 s after the key, silent, and says so; the meter offered
// is seen through a swing that a key stops.
export async function expectSilentStart(game) {
  const pressed = Date.now();
  await game.start();
  const tookMs = Date.now() - pressed;
  assert.ok(tookMs >= 1900 && tookMs < 6000, `the program started ${tookMs} ms after the key`);
  await statusSays(game, noOutputText + offer);
  assert.equal(await game.page.evaluate(() => golfTest.audio.state), "suspended");
  assert.equal(await meterChecked(game), false);
  await takeOffer(game, noOutputText);
  await game.expectAt(14, 4, " Choose Your Club.");
  await game.press("1");
  await game.expectAt(16, 2, " Choose I For Iron Or W For Wood");
  await game.press("w");
  // The meter keeps its timing in silence, and is seen.
  await waitForAsync(game.page, () => !document.getElementById("meter").hidden &&
    Number(document.getElementById("meter-label").textContent) >= 30, null, { timeout: 8000, every: 20 });
  await game.press("Space");
  await waitForAsync(game.page, () => golfTest.rowText(3).startsWith(" Your shot went") ||
    golfTest.rowText(14).slice(3).startsWith(" Choose Your Club."), null, { timeout: 10000, every: 50 });
  await statusSays(game, noOutputText);
}

// A page whose clock steps `ms` at a time: said before the start, and still
// once the program runs and keys arrive; the meter offered.
export async function expectCoarseClock(game, ms) {
  await statusSays(game, coarseClockText(ms) + offer);
  await game.start();
  await game.waitForText(" or enter 0 for a random placement");
  await sleep(500);  // (keys typed ahead of the question's wait are dropped)
  await game.press("2");
  await game.press("Enter");
  await game.waitForText(" You're On The Green 2 feet From The Pin ");
  await statusSays(game, coarseClockText(ms) + offer);
  await takeOffer(game, coarseClockText(ms));
}

// murzel at its club question: a swing with the 1 wood whose ladder (`swing`,
// the meter's description) is found from its lowest note up in the sound
// the page rendered, each note at the game's pitch (`pitchOf`).
export async function expectSwingHeard(game, swing, pitchOf) {
  await game.expectAt(14, 4, " Choose Your Club.");
  await game.press("1");
  await game.expectAt(16, 2, " Choose I For Iron Or W For Wood");
  await game.record(true);
  await game.press("w");
  // The cues, then more than a second of the ladder.
  await sleep(3300);
  await game.record(false);
  await game.press("Space");
  const ladder = ladderFrom(findNotes(await game.recording()), swing.lowest, pitchOf);
  assert.ok(ladder.length >= 8,
    `the swing's ladder from note ${swing.lowest} in the rendered sound: ${ladder.length} notes`);
}
