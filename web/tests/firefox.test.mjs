// The page's smoke path in a second engine, Debian's Firefox ESR: the
// landing page, each program to its first question by keys, its sound
// rendered, the storage kept over a reload, offline play after one visit;
// and a Firefox with no sound server, and one that rounds its clock
// against fingerprinting. Firefox reaches sound through the PulseAudio
// protocol: the suite runs inside the private audio server.
//
//   tests/support/with-pipewire.sh node firefox.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, waitForAsync, offlineCopyKept, sleep, siteMeters, siteToneClock } from "./harness.mjs";
import { launchFirefox, withoutSoundServer, openTab, openGame } from "./firefox.mjs";
import { statusText, expectSilentStart, expectCoarseClock, expectSwingHeard } from "./page-cases.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const player = "wplay /q\r\n";
const swingMeter = (await siteMeters(site)).find((meter) => meter.name === "swing");
const { pitchOf } = await siteToneClock(site);

let server;
let base;
const browsers = [];
let firefox;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "golf-firefox-"));
test.before(async () => {
  ({ server, base } = await serve(site));
  firefox = await launch();
});
test.after(async () => {
  await Promise.allSettled(browsers.map((b) => b.close()));
  if (server) server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function launch(options) {
  const browser = await launchFirefox(options);
  browsers.push(browser);
  return browser;
}

// The loudest sample of a recording.
const peak = ({ samples }) => samples.reduce((m, s) => Math.max(m, Math.abs(s)), 0);

test("the landing page: the three programs linked, its sound test played", async () => {
  const context = await firefox.createBrowserContext();
  const tab = await openTab(context, `${base}/`);
  const links = await tab.evaluate(() => [...document.querySelectorAll(".programs a")].map((a) => a.href));
  assert.deepEqual(links.map((l) => new URL(l).search), ["?program=kavrin", "?program=tolvek", "?program=murzel"]);
  await tab.click("#test-sound");
  await waitForAsync(tab, () => document.getElementById("test-result").textContent ===
    "did you hear seven rising notes?", null, { timeout: 5000, every: 100 });
  await context.close();
});

test("kavrin: the first start chooses the player by keys and plays its trial; the choice is kept over a reload", async () => {
  const context = await firefox.createBrowserContext();
  const game = await openGame(context, base, "kavrin");
  await game.start();
  await game.expectAt(8, 1, " Please press the number of the sound player program to try");
  await game.record(true);
  await game.press("1");
  await game.expectAt(15, 1, " Press y to use this sound player");
  await sleep(500);
  await game.record(false);
  // The trial's sample, as the page rendered it.
  assert.ok(peak(await game.recording()) > 0.05, "the trial sample was rendered");
  await game.press("y");
  await game.expectAt(25, 5, " Press any key");
  assert.equal(await game.readFile("kavrin.cfg"), player);
  await game.press("x");
  await game.expectAt(10, 22, " Would You Like Instructions? <Y/N>");
  await game.press("n");
  await game.expectAt(5, 20, " What Is Your Name  ");
  await game.type("Ann");
  await game.press("Enter");
  await game.expectAt(7, 19, " What Is Your Handicap  Ann    ? ");
  // A clock as fine as Firefox keeps it by default: nothing said of it.
  assert.equal(await statusText(game), "");

  await game.page.reload();
  await game.start();
  await game.expectAt(10, 22, " Would You Like Instructions? <Y/N>");
  await context.close();
});

test("tolvek and murzel to their first question; murzel's swing meter heard", async () => {
  const context = await firefox.createBrowserContext();
  const putting = await openGame(context, base, "tolvek", { player });
  await putting.start();
  await putting.waitForText(" or enter 0 for a random placement");
  const range = await openGame(context, base, "murzel", { player });
  await range.start();
  await expectSwingHeard(range, swingMeter, pitchOf);
  await context.close();
});

test("offline after one visit: the service worker keeps the site, and a program starts without the network", async () => {
  const own = await serve(site);
  const context = await firefox.createBrowserContext();
  try {
    const game = await openGame(context, own.base, "tolvek", { player });
    await waitForAsync(game.page, offlineCopyKept, null);
    own.server.close();
    own.server.closeAllConnections();
    await game.page.goto(`${own.base}/play.html?program=tolvek`);
    // (The tests' recorder is no part of the offline copy.)
    await game.start({ recorder: false });
    await game.waitForText(" or enter 0 for a random placement");
  } finally {
    own.server.close();
    own.server.closeAllConnections();
    await context.close();
  }
});

test("no sound server: murzel starts silent 2 s after the key and says so, the meter offered", async () => {
  const silent = await launch({ env: withoutSoundServer(scratch) });
  const game = await openGame(silent, base, "murzel", { player });
  await expectSilentStart(game);
  await silent.close();
});

test("a clock rounded against fingerprinting: said from the start screen on, by the step this Firefox rounds to", async () => {
  const rounding = await launch({ prefs: { "privacy.resistFingerprinting": true } });
  const game = await openGame(rounding, base, "tolvek", { player });
  // The step, as the page's own clock shows it.
  const stepMs = await game.page.evaluate(() => {
    const steps = [];
    let last = performance.now();
    for (const end = Date.now() + 1000; steps.length < 3 && Date.now() < end;) {
      const now = performance.now();
      if (now !== last) steps.push(now - last);
      last = now;
    }
    return Math.min(...steps);
  });
  assert.ok(stepMs > 7, `this Firefox rounds its clock to ${stepMs} ms`);
  await expectCoarseClock(game, Math.round(stepMs));
  await rounding.close();
});
