// kavrin's page with a real screen reader: Orca, in the desktop that
// with-screen-reader.sh starts, reading Chromium's page from the landing
// page to the first shot's report, played by a bot that presses real X keys
// (xdotool) only once Orca has said what it waits for. What Orca speaks is
// read from its debug log: each utterance with its time and what made it
// speak (a key's echo, a live region).
//
//   web/tests/with-screen-reader.sh node reader.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";
import { serve, sleep } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const orcaLog = process.env.GOLF_ORCA_LOG;
const stepMs = 30000;

// --- What Orca said, from its debug log.

const dayMs = 86400000;

// Each SPEECH OUTPUT of the log: {at (ms since the epoch), text, by}, `by`
// the block it came in ("key" for a key's echo, "live" for a live region's
// message, "" for anything else). A text's lines go on in lines indented by
// 18 blanks; the record ends with the closing quote and the voice used.
export function spokenIn(log, near = Date.now()) {
  const lines = log.split("\n");
  const said = [];
  let by = "";
  for (let i = 0; i < lines.length; ++i) {
    const line = lines[i];
    if (line.startsWith("vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT")) by = "key";
    else if (line.startsWith("vvvvv PRESENT LIVE REGION MESSAGE")) by = "live";
    else if (line.startsWith("^^^^^ ")) by = "";
    const m = /^(\d\d):(\d\d):(\d\d)\.(\d{6}) - SPEECH OUTPUT: '(.*)$/.exec(line);
    if (!m) continue;
    const text = [m[5]];
    while (i + 1 < lines.length && /^ {18}\S/.test(lines[i + 1])) text.push(lines[++i].slice(18));
    const last = text.length - 1;
    text[last] = text[last].replace(/' ?(\{.*\})?$/, "");
    // Times of day in UTC (with-screen-reader.sh sets TZ), placed on the
    // day that puts them nearest to `near`.
    const ofDay = ((Number(m[1]) * 60 + Number(m[2])) * 60 + Number(m[3])) * 1000 + Number(m[4]) / 1000;
    let at = near - (near % dayMs) + ofDay;
    if (at - near > dayMs / 2) at -= dayMs;
    if (near - at > dayMs / 2) at += dayMs;
    said.push({ at, text: text.join("\n"), by });
  }
  return said;
}

class Orca {
  constructor(file) {
    this.file = file;
    this.seen = 0;  // utterances before this one are old
  }

  said() {
    return spokenIn(fs.readFileSync(this.file, "utf8"));
  }

  // From now on only what is said after this.
  mark() {
    this.seen = this.said().length;
  }

  // The first utterance since the mark that matches `pattern` (all of them
  // up to it are then seen); fails with what was said.
  async waitFor(pattern, what, timeout = stepMs) {
    const end = Date.now() + timeout;
    for (;;) {
      const said = this.said();
      const i = said.findIndex((u, n) => n >= this.seen && pattern.test(u.text));
      if (i >= 0) {
        this.seen = i + 1;
        return said[i];
      }
      if (Date.now() > end) {
        assert.fail(`Orca never said ${what} (${pattern}); it said:\n` +
          said.slice(this.seen).map((u) => `  ${u.by || "-"}: ${JSON.stringify(u.text)}`).join("\n"));
      }
      await sleep(50);
    }
  }
}

// --- The keys: real X events, to the window that has the focus.

function xdotool(...args) {
  execFileSync("xdotool", args, { stdio: ["ignore", "ignore", "inherit"] });
}

const press = (key) => xdotool("key", "--clearmodifiers", key);
const typed = (text, delay = 400) => xdotool("type", "--delay", String(delay), text);

// Each line said is on the screen in the order said: its words, in order,
// in a row below the last line's row. Only the first lines may be gone
// from it: what was shown for a moment during a pause, then wiped, is said
// first at the next wait.
function expectScreenOrder(utterance, rows) {
  const lines = utterance.text.split("\n");
  const holds = (text, line) => {
    let at = 0;
    for (const word of line.split(" ")) {
      at = text.indexOf(word, at);
      if (at < 0) return false;
      at += word.length;
    }
    return true;
  };
  let row = -1;
  for (const line of lines) {
    const found = rows.findIndex((text, r) => r > row && holds(text, line));
    if (found < 0 && row < 0) continue;  // gone from the screen
    assert.ok(found >= 0, `"${line}" is not on the screen in the order said;\nsaid:\n${utterance.text}\n` +
      `the screen:\n${rows.map((r) => `|${r.trimEnd()}`).join("\n")}`);
    row = found;
  }
  assert.ok(row >= 0, `nothing said is on the screen:\n${utterance.text}`);
  return lines;
}

// The tests are steps of one visit: after a step fails, the rest are
// skipped.
let failed = false;
function step(name, body) {
  test(name, async (t) => {
    if (failed) {
      t.skip("an earlier step failed");
      return;
    }
    try {
      await body();
    } catch (error) {
      failed = true;
      throw error;
    }
  });
}

let server;
let base;
let browser;
let page;
const orca = new Orca(orcaLog);
// The waits the program began, {kind, at}, as the page heard of them.
const waits = () => page.evaluate(() => window.readerWaits);
// When the last wait before `at` began.
const lastWaitBefore = async (at) => (await waits()).filter((w) => w.at <= at).at(-1).at;
const rows = () => page.evaluate(() => Array.from({ length: 25 }, (_, i) => golfTest.rowText(i + 1)));

test.before(async () => {
  assert.ok(orcaLog && process.env.GOLF_CDP, "run under with-screen-reader.sh");
  ({ server, base } = await serve(site));
  browser = await chromium.connectOverCDP(process.env.GOLF_CDP);
  const context = browser.contexts()[0];
  page = context.pages()[0] || await context.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  // Every wait the program begins is noted with its time, on each page.
  await page.addInitScript(() => {
    window.readerWaits = [];
    addEventListener("DOMContentLoaded", () => {
      if (!globalThis.golfTest) return;
      const host = golfTest.page;
      const told = host.onWanted;
      host.onWanted = (kind, keys) => {
        window.readerWaits.push({ kind, at: Date.now() });
        told(kind, keys);
      };
    });
  });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The whole of what Orca said, printed at the end: the transcript.
let transcriptFrom = 0;
test.after(() => {
  const said = orca.said().slice(transcriptFrom);
  console.log("# What Orca said, from the landing page to the first shot's report (seconds, what made it speak):");
  for (const u of said) {
    const at = ((u.at - said[0].at) / 1000).toFixed(2).padStart(6);
    console.log(`#   ${at} [${u.by || "-"}] ${u.text.split("\n").join(" / ")}`);
  }
});

step("the start overlay's words are said on the play page, reached from the landing page by keys", async () => {
  transcriptFrom = orca.said().length;
  orca.mark();
  // The window under the pointer gets the keys (there is no window manager).
  xdotool("mousemove", "640", "400");
  // The address typed into the address bar, as a player opens the page.
  press("ctrl+l");
  await orca.waitFor(/^Address and search bar/, "the address bar");
  typed(`${base}/index.html`, 20);
  press("Return");
  await orca.waitFor(/Finished loading kavrin, tolvek and murzel/, "the landing page loaded");
  // Tab to the first link, kavrin's, and Enter.
  press("Tab");
  await orca.waitFor(/^kavrin .*link/, "the kavrin link");
  press("Return");
  await page.waitForURL(/play\.html/);
  await orca.waitFor(/Finished loading kavrin/, "the play page loaded");
  await page.waitForFunction(() => document.getElementById("screen").hasAttribute("aria-describedby"),
    null, { timeout: stepMs });
  const overlay = (await page.textContent("#overlay-text")).trim();
  const description = await orca.waitFor(new RegExp(overlay.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")),
    "the start overlay's words");
  // Then the help for screen-reader users, with the way to turn key echo off.
  assert.match(description.text, /key echo/);
  assert.match(description.text, /Orca\+Ctrl\+Space/);
  assert.match(description.text, /NVDA\+2/);
});

step("each question is said once, before it needs an answer: the sound player, the info page, the name, the handicap", async () => {
  orca.mark();
  press("space");
  const choice = await orca.waitFor(/Please press the number of the sound player program to try/,
    "the sound player question");
  assert.deepEqual(expectScreenOrder(choice, await rows()).slice(0, 4),
    ["Please press the number of the sound player program to try", "1 = wplay", "2 = plany", "3 = nusound"]);
  press("1");
  await orca.waitFor(/Press y to use this sound player/, "the sound player's trial");
  press("y");
  // The info page, all of it in one utterance, line by line in order.
  const info = await orca.waitFor(/^KAVRIN the keys of the game/, "the info page");
  const infoLines = expectScreenOrder(info, await rows());
  assert.ok(infoLines.length >= 15, `the info page in one utterance: ${infoLines.length} lines`);
  assert.match(infoLines.at(-1), /Press any key/);
  press("space");
  await orca.waitFor(/Would You Like Instructions\? <Y\/N>/, "the instructions question");
  press("n");
  await orca.waitFor(/What Is Your Name/, "the name question");
  // Each character typed is said back, and what Backspace takes out;
  // Orca's own echo says the key too.
  // (Each once the last was said: Orca drops what a live region has not
  // said yet at the next key.)
  for (const [key, said, what] of [["shift+a", "A", "the typed A"], ["n", "n", "the typed n"],
    ["x", "x", "the typed x"], ["BackSpace", "x", "the x taken out"],
    ["n", "n", "the typed n, the same as the last letter said but one"]]) {
    press(key);
    assert.equal((await orca.waitFor(new RegExp(`^${said}$`), what)).by, "live", what);
  }
  press("Return");
  const handicap = await orca.waitFor(/What Is Your Handicap/, "the handicap question");
  expectScreenOrder(handicap, await rows());
  for (const digit of ["1", "0"]) {
    press(digit);
    await orca.waitFor(new RegExp(`^${digit}$`), `the typed ${digit}`);
  }
  press("Return");
  await orca.waitFor(/Pick One of the above:/, "the tee question");
  press("3");
  await orca.waitFor(/Please Pick A Course To Play/, "the course question");
});

step("the first tee is said as one utterance in the screen's order, the picture left out", async () => {
  orca.mark();
  press("1");
  const tee = await orca.waitFor(/You Are At No\. 1 Tee/, "the first tee");
  assert.equal(tee.by, "live");
  console.log(`# the first tee said ${Math.round(tee.at - await lastWaitBefore(tee.at))} ms after its wait began`);
  const lines = expectScreenOrder(tee, await rows());
  assert.deepEqual(lines.slice(0, 3), ["You Are At No. 1 Tee", "Distance 501 Yards", "Par 5"]);
  assert.ok(lines.includes("Choose Your Club."), JSON.stringify(lines));
  assert.ok(lines.every((line) => !/[░▒▓█│─┌┐└┘║═♣]/.test(line)), JSON.stringify(lines));
});

step("during the drive's meter nothing but the keys' echo is said; the shot's report then comes in the screen's order", async () => {
  let report = null;
  for (let attempt = 0; attempt < 4 && !report; ++attempt) {
    orca.mark();
    press("1");
    await orca.waitFor(/Choose I For Iron Or W For Wood/, "the iron or wood question");
    const before = (await waits()).length;
    press("w");
    await page.waitForFunction((n) => window.readerWaits.slice(n).some((w) => w.kind === "meter"),
      before, { timeout: stepMs });
    // Past the cues, up the ladder.
    await sleep(2300);
    press("space");
    await page.waitForFunction((n) => window.readerWaits.slice(n).some((w) => w.kind !== "meter"),
      before, { timeout: stepMs });
    const since = (await waits()).slice(before);
    const meter = since.find((w) => w.kind === "meter");
    const after = since.find((w) => w.kind !== "meter");
    const spoken = await orca.waitFor(/Shot Went \d+ Yards\.|Choose Your Club\./, "the shot's report");
    const during = orca.said().filter((u) => u.at >= meter.at && u.at < after.at);
    for (const u of during) {
      assert.equal(u.by, "key", `said during the meter: ${JSON.stringify(u.text)}`);
      assert.match(u.text, /^(w|space) $/, "only the echo of the keys pressed");
    }
    // (The meter's time is where Orca heard the key that stopped it.)
    assert.ok(during.some((u) => u.text === "space "), JSON.stringify(during));
    if (/Shot Went/.test(spoken.text)) report = spoken;
    else console.log(`# the meter was stopped too early or too late (${attempt}); again`);
  }
  assert.ok(report, "the ball was struck");
  console.log(`# the shot's report said ${Math.round(report.at - await lastWaitBefore(report.at))} ms after its wait began`);
  // The club shown during the swing, wiped since, then the report.
  const lines = expectScreenOrder(report, await rows());
  const shot = lines.findIndex((line) => /^Shot Went \d+ Yards\.$/.test(line));
  assert.ok(shot >= 0, JSON.stringify(lines));
  assert.match(lines[shot + 1], /^It's \d+ Yards From The Green$/);
});
