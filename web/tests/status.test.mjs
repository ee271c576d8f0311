// The page's status line in Debian's headless Chromium: one message at a
// time, the most important of those that hold; a sound output that never
// starts (and starts later), and a clock that the browser rounds.
//
//   node status.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { startSite, stopSite, GamePage, sleep, siteMeters, siteToneClock, waitForAsync } from "./harness.mjs";
import {
  noOutputText, coarseClockText, statusSays, statusText, expectSilentStart, expectCoarseClock, expectSwingHeard,
} from "./page-cases.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const swingMeter = (await siteMeters(site)).find((meter) => meter.name === "swing");
const { countMs, pitchOf } = await siteToneClock(site);

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

const playerChosen = () => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");

// An output that does not start, as where no sound server answers:
// AudioContext.resume() waits until the test lets the sound in (a server
// that comes later).
function noOutput() {
  const resume = AudioContext.prototype.resume;
  let letIn = null;
  const soundIn = new Promise((resolve) => { letIn = resolve; });
  window.letSoundIn = () => letIn();
  AudioContext.prototype.resume = function () { return soundIn.then(() => resume.call(this)); };
  // (Chromium starts a context made after a gesture by itself.)
  const Made = AudioContext;
  window.AudioContext = class extends Made {
    constructor(options) {
      super(options);
      super.suspend();
    }
  };
}

// performance.now() and the events' time stamps rounded down to `ms`, as
// a browser that resists fingerprinting rounds them.
function roundedClock(ms) {
  const round = (t) => Math.floor(t / ms) * ms;
  const now = performance.now.bind(performance);
  performance.now = () => round(now());
  const stamp = Object.getOwnPropertyDescriptor(Event.prototype, "timeStamp").get;
  Object.defineProperty(Event.prototype, "timeStamp", { get() { return round(stamp.call(this)); } });
}

// The keydowns' time stamps taken from `stamps` in turn (the clock
// itself stays fine).
function scriptedStamps(stamps) {
  const given = new WeakMap();
  const stamp = Object.getOwnPropertyDescriptor(Event.prototype, "timeStamp").get;
  Object.defineProperty(Event.prototype, "timeStamp", {
    get() {
      if (this.type !== "keydown") return stamp.call(this);
      if (!given.has(this)) given.set(this, stamps.length > 0 ? stamps.shift() : stamp.call(this));
      return given.get(this);
    },
  });
}

async function gamePage(program, ...scripts) {
  const context = await browser.newContext();
  await context.addInitScript(playerChosen);
  for (const [script, arg] of scripts) await context.addInitScript(script, arg);
  return { context, game: await GamePage.open(context, base, program) };
}

const offer = " show the meter";

test("no sound output: the program starts silent 2 s after the key and says so; sound that comes later is heard from the next swing", async () => {
  const { context, game } = await gamePage("murzel", [noOutput]);
  await expectSilentStart(game);
  // A shot's report waits for a key; a meter stopped early is voided.
  if ((await game.row(5)).startsWith(" Press e to exit")) await game.press("x");

  await game.page.evaluate(() => letSoundIn());
  await statusSays(game, "");
  assert.equal(await game.page.evaluate(() => golfTest.audio.state), "running");
  await expectSwingHeard(game, swingMeter, pitchOf);
  await context.close();
});

test("a clock rounded to 100 ms: said from the start screen on, with the meter offered", async () => {
  const { context, game } = await gamePage("tolvek", [roundedClock, 100]);
  await expectCoarseClock(game, 100);
  // The meter hidden again: the same words, and the offer back beside them.
  await game.page.click("#show-meter");
  assert.equal(await game.page.isChecked("#show-meter"), false);
  await statusSays(game, coarseClockText(100) + offer);
  await context.close();
});

test("the keys' time stamps, judged as they arrive: said once six differences share a coarse step, gone once one shows a fine clock", async () => {
  const stamps = [1000, 1050, 1150, 1200, 1350, 1400, 1500, 1523.3];
  const { context, game } = await gamePage("kavrin", [scriptedStamps, stamps]);
  await game.start();
  await game.expectAt(10, 22, " Would You Like Instructions? <Y/N>");
  const said = [];
  // (Shift alone is no key of the game's.)
  for (let key = 0; key < stamps.length; ++key) {
    await game.press("Shift");
    said.push(await statusText(game));
  }
  const coarse = coarseClockText(50) + offer;
  assert.deepEqual(said, ["", "", "", "", "", "", coarse, ""]);
  await context.close();
});

test("the coarsest step the meters take is a quarter of the swing meter's note: a clock of 6 ms steps says nothing, one of 8 ms is said", async () => {
  const quarterMs = ((swingMeter.sound + swingMeter.gap) * countMs) / 4;
  for (const [ms, said] of [[6, ""], [8, coarseClockText(8) + offer]]) {
    const { context, game } = await gamePage("tolvek", [roundedClock, ms]);
    const clock = await waitForAsync(game.page, () => {
      const { measured, limitMs, stepMs } = golfTest.clock;
      return measured && limitMs !== null && { limitMs, stepMs };
    }, null, { every: 50 });
    assert.ok(Math.abs(clock.limitMs - quarterMs) < 1e-9, `the limit is ${clock.limitMs} ms, not ${quarterMs}`);
    assert.ok(Math.abs(clock.stepMs - ms) < 0.01, `${ms} ms steps measured as ${clock.stepMs}`);
    assert.equal(await statusText(game), said, `a clock of ${ms} ms steps`);
    await context.close();
  }
});

test("where the clock is fine nothing is said, however many keys arrive", async () => {
  const { context, game } = await gamePage("kavrin");
  await game.start();
  await game.expectAt(10, 22, " Would You Like Instructions? <Y/N>");
  for (let key = 0; key < 12; ++key) {
    await game.press("Shift");
    await sleep(10 + 17 * (key % 4));
  }
  assert.equal(await statusText(game), "");
  await context.close();
});

test("the status line: one message at a time, the most important of those that hold", async () => {
  const { context, game } = await gamePage("tolvek");
  const shown = await game.page.evaluate(() => {
    const line = new StatusLine(document.createElement("div"));
    const steps = [
      ["set", StatusSlot.memoryOnly], ["set", StatusSlot.coarseClock], ["set", StatusSlot.setAside],
      ["set", StatusSlot.paused], ["set", StatusSlot.noSound], ["set", StatusSlot.control],
      ["set", StatusSlot.cannotRun], ["clear", StatusSlot.cannotRun], ["clear", StatusSlot.control],
      ["clear", StatusSlot.noSound], ["clear", StatusSlot.paused], ["clear", StatusSlot.setAside],
      ["clear", StatusSlot.coarseClock], ["clear", StatusSlot.memoryOnly],
    ];
    return steps.map(([what, slot]) => {
      if (what === "set") line.set(slot, `${slot} says so`);
      else line.clear(slot);
      return line.element.textContent;
    });
  });
  assert.deepEqual(shown, [
    "memory-only says so", "coarse-clock says so", "set-aside says so", "paused says so", "no-sound says so",
    "control says so", "cannot-run says so", "control says so", "no-sound says so", "paused says so",
    "set-aside says so", "coarse-clock says so", "memory-only says so", "",
  ]);
  await context.close();
});

test("no sound output outranks a coarse clock, sound paused by the browser too; each goes when it no longer holds", async () => {
  const { context, game } = await gamePage("tolvek", [noOutput], [roundedClock, 100]);
  await statusSays(game, coarseClockText(100) + offer);
  await game.start();
  await statusSays(game, noOutputText + offer);
  await game.page.evaluate(() => letSoundIn());
  await statusSays(game, coarseClockText(100) + offer);
  await game.page.evaluate(() => golfTest.audio.suspend());
  await statusSays(game, "Sound paused by the browser: the next key or tap brings it back.");
  await game.press("Shift");
  await statusSays(game, coarseClockText(100) + offer);
  await context.close();
});
