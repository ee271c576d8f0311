// The page's audio output at rest: suspended by the page itself after a
// long silence at a key wait, started again by the next key, tap or sound,
// and the first notes of the meter after it heard where a running output
// puts them, whole, in the audio really rendered.
//
//   node idle.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { startSite, stopSite, GamePage, sleep, siteToneClock } from "./harness.mjs";
import { findNotes } from "../site/notes.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const { countMs } = await siteToneClock(site);

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

// tolvek with the ball 39 feet away, waiting for the key that starts its
// putt meter; the output's state changes noted from here on.
async function atTheGreen() {
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "tolvek");
  await game.start();
  await game.waitForText(" or enter 0 for a random placement");
  await sleep(500);
  await game.type("39");
  await game.press("Enter");
  await game.waitForText(" You're On The Green 39 feet From The Pin ");
  await game.page.evaluate(() => {
    window.states = [];
    golfTest.audio.addEventListener("statechange",
      () => window.states.push({ state: golfTest.audio.state, at: performance.now() }));
  });
  return { context, game };
}

// How the key that starts the meter reaches the page.
const presses = {
  // The device's keyboard.
  key: (game) => game.page.keyboard.press("Space").then(() => game.page.evaluate(() => window.keyAt)),
  // A tap starts the output again, and the key comes while it starts.
  "tap, then a key while resuming": (game) => game.page.evaluate(() => {
    window.dispatchEvent(new PointerEvent("pointerdown", { pointerType: "touch" }));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: " ", code: "Space" }));
    return window.keyAt;
  }),
  // A key that reaches the program with no gesture on the page (as the
  // gamepad's button does): the program's first sound wakes the output.
  "key without a gesture": (game) => game.page.evaluate(() => {
    const at = performance.now();
    golfTest.page.post(GolfMessage.key({ key: " ", modifiers: 0, timeStamp: performance.timeOrigin + at }));
    return at;
  }),
};

// Presses the meter's key and records what is rendered from it: the first
// notes as heard, relative to the key (ms), and when the output ran again.
async function meterStart(game, press) {
  await game.page.evaluate(() => {
    window.keyAt = null;
    window.addEventListener("keydown", (event) => { window.keyAt = event.timeStamp; },
      { capture: true, once: true });
  });
  await game.record(true);
  const keyAt = await press(game);
  await sleep(1200);
  await game.record(false);
  const recording = await game.recording();
  const { firstFrame, heard, running } = await game.page.evaluate(() => ({
    firstFrame: window.recorded[0].frame,
    // The page time at which the first recorded frame is heard, from the
    // output's own timestamp (taken now, with the output running).
    heard: golfTest.heardAt(window.recorded[0].frame),
    running: (window.states.find((s) => s.state === "running") || {}).at,
  }));
  const notes = findNotes(recording).slice(0, 2).map((n) => ({
    atMs: heard + n.startMs - keyAt, lengthMs: n.lengthMs, frequency: n.frequency,
  }));
  return { notes, resumedMs: running === undefined ? null : running - keyAt, firstFrame };
}

test("the output rests after a long silence and the meter's first notes keep their place and length after a key, a tap or a key without a gesture", async () => {
  const rested = await Promise.all(Object.keys(presses).map(() => atTheGreen()));
  // The running output: the meter started before any rest (while the
  // others begin theirs).
  const running = await atTheGreen();
  const want = await meterStart(running.game, presses.key);
  assert.equal(want.resumedMs, null, "the output ran all along");
  assert.equal(want.notes.length, 2, JSON.stringify(want));
  console.log(`running: first notes heard ${want.notes.map((n) => n.atMs.toFixed(1)).join(", ")} ms after the key`);
  await running.context.close();

  // The meter's cues as the program plays them: 42 counts of 117 Hz.
  for (const note of want.notes) {
    assert.ok(Math.abs(note.frequency - 117) < 2, JSON.stringify(want));
    assert.ok(Math.abs(note.lengthMs - 42 * countMs) < 0.5, JSON.stringify(want));
  }

  for (const [{ context, game }, [name, press]] of rested.map((r, i) => [r, Object.entries(presses)[i]])) {
    // At rest by the page's own doing: suspended, and the player told
    // nothing of a pause.
    await game.page.waitForFunction(() => golfTest.audio.state === "suspended", null, { timeout: 15000 });
    assert.equal(await game.page.textContent("#status"), "", name);
    const got = await meterStart(game, press);
    console.log(`after a rest, ${name}: output running ${got.resumedMs.toFixed(1)} ms after the key, ` +
      `first notes heard ${got.notes.map((n) => n.atMs.toFixed(1)).join(", ")} ms after it`);
    assert.equal(await game.page.evaluate(() => golfTest.audio.state), "running", name);
    assert.equal(await game.page.textContent("#status"), "", name);
    assert.equal(got.notes.length, 2, `${name}: ${JSON.stringify(got)}`);
    for (const [i, note] of got.notes.entries()) {
      const w = want.notes[i];
      assert.ok(Math.abs(note.frequency - w.frequency) < 2, `${name}: ${JSON.stringify(got)}`);
      assert.ok(Math.abs(note.lengthMs - w.lengthMs) < 0.5, `${name}: note ${i} cut: ${JSON.stringify(got)}`);
      // The same note on two running outputs is heard up to 8 ms apart
      // (the worker's timers, the output's timestamps); after a rest up to
      // 15 ms from the running one, seen once in twenty. A note put by the
      // mapping of the output before the rest is heard seconds away.
      assert.ok(Math.abs(note.atMs - w.atMs) < 20,
        `${name}: note ${i} heard ${note.atMs.toFixed(1)} ms after the key, ${w.atMs.toFixed(1)} on a running output`);
    }
    await context.close();
  }
});

// A key the program takes ends the rest at once, though it plays no sound
// (a digit of a typed answer): the output runs again from the key, not
// from the next sound, which may be far off.
test("a key with no sound to play ends the rest: the output runs again at the key", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "tolvek");
  await game.start();
  await game.waitForText(" or enter 0 for a random placement");
  await game.page.waitForFunction(() => golfTest.audio.state === "suspended", null, { timeout: 15000 });
  const rows = await game.rows();
  await game.page.evaluate(() => {
    window.states = [];
    golfTest.audio.addEventListener("statechange",
      () => window.states.push({ state: golfTest.audio.state, at: performance.now() }));
    window.keyAt = null;
    window.addEventListener("keydown", (event) => { window.keyAt = event.timeStamp; },
      { capture: true, once: true });
  });
  await game.press("3");
  // The digit is echoed: the program has taken it.
  await game.page.waitForFunction((before) => before.some((row, r) => golfTest.rowText(r + 1) !== row),
    rows, { timeout: 5000 });
  await sleep(1000);
  const { states, keyAt } = await game.page.evaluate(() => ({ states: window.states, keyAt: window.keyAt }));
  const running = states.find((s) => s.state === "running");
  assert.ok(running, `the output still rests a second after the key: ${JSON.stringify(states)}`);
  console.log(`a digit after a rest: output running ${(running.at - keyAt).toFixed(1)} ms after the key`);
  assert.ok(running.at - keyAt < 500, `running ${(running.at - keyAt).toFixed(1)} ms after the key`);
  await context.close();
});
