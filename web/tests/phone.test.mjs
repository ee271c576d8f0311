// The three programs on a phone, played by taps and the phone's own
// keyboard alone: the on-screen keys, a tap on the screen as any key, text
// from the soft keyboard (keyboard.insertText, and the keyCode-229 and
// composition events keyboards with suggestions send), the layout at
// 390x844 upright and on its side, and what a screen reader hears in the
// live region.
//
//   node phone.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { startSite, stopSite, GamePage, sleep } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
// The on-screen keys the page declares: each must be found, on the screen.
const panelKeys = (fs.readFileSync(path.join(site, "play.html"), "utf8").match(/<button type="button" data-key=/g) || []).length;

const upright = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const onItsSide = { ...upright, viewport: { width: 844, height: 390 } };

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

// A phone's page: everything it does is a tap or the soft keyboard.
class Phone extends GamePage {
  // From the landing page: the program's link, then the start overlay.
  static async fromLanding(context, program) {
    const page = await context.newPage();
    page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
    await page.goto(`${base}/index.html`);
    await page.getByRole("link", { name: new RegExp(`^${program}`) }).tap();
    await page.waitForURL(/play\.html/);
    const phone = new Phone(page);
    phone.seen = 0;
    await page.locator("#overlay").tap();
    await page.waitForFunction(() => golfTest.running, null, { timeout: 20000 });
    return phone;
  }

  // Until the program has begun a wait since the last tap: a key before
  // it would be thrown away with the type-ahead, as from a keyboard.
  async waiting() {
    const handle = await this.page.waitForFunction(
      (n) => Number(document.getElementById("wants").dataset.waits || 0) > n && document.getElementById("wants").dataset.waits,
      this.seen, { timeout: 30000 });
    this.seen = Number(await handle.jsonValue());
  }

  // An on-screen key by its accessible name, once the program waits.
  async tapKey(name) {
    await this.waiting();
    await this.tapKeyNow(name);
  }

  tapKeyNow(name) {
    return this.page.locator("#keys").getByRole("button", { name, exact: true }).tap();
  }

  async tapScreen() {
    await this.waiting();
    await this.tapScreenNow();
  }

  tapScreenNow() {
    return this.page.tap("#screen", { position: { x: 40, y: 20 } });
  }

  async answer(name, row, column, text) {
    await this.tapKey(name);
    await this.expectAt(row, column, text);
  }

  async expectAt(row, column, text, timeout = 20000) {
    await this.page.waitForFunction(([r, c, t]) => golfTest.rowText(r).slice(c - 1).startsWith(t),
      [row, column, text], { timeout, polling: 20 }).catch(async () => {
      const rows = await this.rows();
      assert.fail(`row ${row}, column ${column} should show "${text}"; the screen:\n` +
        rows.map((r) => `|${r.trimEnd()}`).join("\n"));
    });
  }

  // What the page waits for, as the program last said it.
  wanted() {
    return this.page.evaluate(() => document.getElementById("wants").textContent);
  }

  async waitWanted(hint) {
    await this.page.waitForFunction((h) => document.getElementById("wants").textContent === h,
      hint, { timeout: 20000 });
  }

  // The live region's entries, each its lines.
  heard() {
    return this.page.evaluate(() => Array.from(document.getElementById("speech").children,
      (entry) => entry.textContent.trimEnd().split("\n")));
  }

  // Stops the meter shown beside the screen once it reads `note` (or more)
  // on its way up: a tap on the screen.
  async stopAt(note) {
    await this.page.waitForFunction((n) => {
      const meter = document.getElementById("meter");
      return !meter.hidden && Number(document.getElementById("meter-label").textContent) >= n;
    }, note, { polling: "raf", timeout: 20000 });
    await this.tapScreenNow();
    this.seen = Number(await this.page.evaluate(() => document.getElementById("wants").dataset.waits));
    await this.page.waitForFunction(() => document.getElementById("meter").hidden, null,
      { timeout: 20000 });
  }

  // The meter is shown beside the screen (a tap on its box).
  async showMeter() {
    if (!(await this.page.isChecked("#show-meter"))) await this.page.tap("#show-meter");
    assert.equal(await this.page.isChecked("#show-meter"), true);
  }
}

// Where the grid and every on-screen key stand, and whether the page
// scrolls.
async function layout(phone) {
  return phone.page.evaluate(() => {
    const rect = (element) => element.getBoundingClientRect();
    const screen = document.getElementById("screen");
    const rows = Array.from(screen.querySelectorAll(".row"), rect);
    const keys = Array.from(document.querySelectorAll("#keys button"), (b) => ({ name: b.textContent, ...rect(b).toJSON() }));
    return {
      width: innerWidth,
      height: innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      cellWidth: rect(screen).width / 80,
      gridLeft: rect(screen).left,
      gridRight: rect(screen).right,
      gridTop: rows[0].top,
      gridBottom: rows[24].bottom,
      keys,
      coarse: matchMedia("(pointer: coarse)").matches,
      turnHint: !document.getElementById("turn-hint").hidden,
      touchAction: getComputedStyle(document.body).touchAction,
      overscroll: getComputedStyle(document.body).overscrollBehaviorY,
      viewport: document.querySelector("meta[name=viewport]").content,
    };
  });
}

function expectAllOnScreen(where, l) {
  assert.ok(l.coarse, `${where}: a touch screen`);
  assert.ok(l.gridLeft >= 0 && l.gridRight <= l.width + 0.5, `${where}: the grid's width ${JSON.stringify(l)}`);
  assert.ok(l.gridTop >= 0 && l.gridBottom <= l.height + 0.5, `${where}: the grid's 25 rows ${JSON.stringify(l)}`);
  assert.ok(panelKeys > 0);
  assert.equal(l.keys.length, panelKeys);
  for (const key of l.keys) {
    assert.ok(key.left >= 0 && key.right <= l.width + 0.5 && key.top >= 0 && key.bottom <= l.height + 0.5,
      `${where}: the key ${key.name} at ${JSON.stringify(key)} in ${l.width}x${l.height}`);
    assert.ok(key.width >= 30 && key.height >= 36, `${where}: the key ${key.name} is ${key.width}x${key.height}`);
    // The keys do not cover the grid.
    const overlaps = key.left < l.gridRight && key.right > l.gridLeft && key.top < l.gridBottom && key.bottom > l.gridTop;
    assert.ok(!overlaps, `${where}: the key ${key.name} covers the grid`);
  }
  assert.ok(l.scrollWidth <= l.width && l.scrollHeight <= l.height, `${where}: the page scrolls ${JSON.stringify(l)}`);
  // The margin round the grid (12 px, a rounding to a device pixel aside).
  const margins = [l.gridLeft, l.gridTop, l.width - l.gridRight, l.height - l.gridBottom];
  assert.ok(margins.every((m) => m >= 11.5), `${where}: the grid's margins ${margins.map((m) => m.toFixed(1))}`);
  assert.equal(l.touchAction, "manipulation");
  assert.equal(l.overscroll, "none");
  assert.doesNotMatch(l.viewport, /maximum-scale|user-scalable/);
}

test("layout: upright and on its side the whole grid and every key are on the screen at once", async () => {
  const widths = {};
  for (const [where, options] of [["upright", upright], ["on its side", onItsSide]]) {
    const context = await browser.newContext(options);
    const phone = await Phone.fromLanding(context, "murzel");
    await phone.expectAt(8, 1, " Please press the number of the sound player program to try");
    const l = await layout(phone);
    expectAllOnScreen(where, l);
    widths[where] = l.cellWidth;
    // Upright the cells are small: the page suggests turning the phone.
    assert.equal(l.turnHint, where === "upright" && l.cellWidth < 5, `${where}: ${l.cellWidth} px`);
    // A swipe over the screen moves nothing.
    await phone.page.mouse.wheel(0, 400);
    await sleep(100);
    assert.deepEqual(await phone.page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    await context.close();
  }
  console.log(`# cell width upright ${widths.upright.toFixed(2)} CSS px, on its side ${widths["on its side"].toFixed(2)} CSS px`);
  assert.ok(widths.upright < 5 && widths["on its side"] > widths.upright);
});

test("any tap starts: the overlay says tap to start; a tap on a control of the page does not start, a tap on an on-screen key does and is not typed in", async () => {
  const context = await browser.newContext(upright);
  const page = await context.newPage();
  await page.goto(`${base}/play.html?program=tolvek`);
  await page.waitForFunction(() => typeof golfTest === "object");
  assert.equal(await page.textContent("#overlay-text"), "tap to start");
  // "show the meter" is the page's own: it changes, nothing starts.
  await page.tap("#show-meter");
  await sleep(500);
  assert.equal(await page.isChecked("#show-meter"), true);
  assert.equal(await page.evaluate(() => golfTest.running), false);
  assert.equal(await page.isVisible("#overlay"), true);
  // A key of the panel: the program starts, and the choice of player waits
  // for a key still (a 1 typed would have tried the first player).
  const phone = new Phone(page);
  phone.seen = 0;
  await page.locator("#keys").getByRole("button", { name: "1", exact: true }).tap();
  await page.waitForFunction(() => golfTest.running, null, { timeout: 20000 });
  await phone.expectAt(8, 1, " Please press the number of the sound player program to try");
  await sleep(1500);
  assert.doesNotMatch(await phone.row(15), /Press y to use this sound player/);
  await phone.tapKey("1");
  await phone.expectAt(15, 1, " Press y to use this sound player");
  await context.close();
});

test("kavrin on a phone: from the landing page through the set-up to the first tee, a drive, and on to a holed putt", async () => {
  const context = await browser.newContext(upright);
  const phone = await Phone.fromLanding(context, "kavrin");
  const { page } = phone;

  // The first start: the sound player by its keys.
  await phone.expectAt(8, 1, " Please press the number of the sound player program to try");
  await phone.waitWanted("answer with a key below");
  assert.deepEqual(await page.$$eval("#keys button.answer", (b) => b.map((x) => x.dataset.key)), ["1", "2", "3"]);
  await phone.answer("1", 15, 1, " Press y to use this sound player");
  await phone.answer("y", 25, 5, " Press any key");
  // Any key: a tap on the screen.
  await phone.waitWanted("tap the screen to go on");
  await phone.tapScreen();
  await phone.expectAt(10, 22, " Would You Like Instructions? <Y/N>");
  await phone.answer("n", 5, 20, " What Is Your Name  ");

  // The name from the soft keyboard: the page opened it, the text comes
  // whole in one input event, Enter is the panel's.
  await phone.waitWanted("type with the keyboard, then Enter");
  assert.equal(await page.evaluate(() => document.activeElement.id), "soft-input");
  await page.keyboard.insertText("Ann");
  await phone.expectAt(5, 39, "Ann");
  // Each character typed is heard by itself, a blank by its name (a
  // screen reader says nothing for a blank alone); so is the one the
  // panel's Backspace takes out again.
  const lastHeard = () => page.evaluate(() => { window.lastHeard = document.getElementById("speech").lastElementChild; });
  const nextHeard = () => page.waitForFunction(() => document.getElementById("speech").lastElementChild !== window.lastHeard,
    null, { timeout: 5000 });
  await lastHeard();
  await page.keyboard.insertText(" ");
  await nextHeard();
  assert.deepEqual((await phone.heard()).slice(-4), [["A"], ["n"], ["n"], ["space"]]);
  await lastHeard();
  await phone.tapKeyNow("Backspace");
  await nextHeard();
  assert.deepEqual((await phone.heard()).at(-1), ["space"]);
  await phone.answer("Enter", 7, 19, " What Is Your Handicap  Ann    ? ");
  // The handicap and a line break, both in the text.
  await page.keyboard.insertText("10\n");
  await phone.expectAt(14, 29, " Pick One of the above:");
  await phone.answer("3", 10, 25, " Please Pick A Course To Play ");
  await phone.answer("1", 2, 1, "║    You Are At No. 1 Tee  ║");
  await phone.expectAt(14, 4, " Choose Your Club.");

  // The screen reader hears the tee: its panel, then the prompt and the
  // bag; the picture is left out.
  await phone.waitWanted("answer with a key below");
  const tee = (await phone.heard()).at(-1);
  assert.deepEqual(tee.slice(0, 8), [
    "You Are At No. 1 Tee", "Distance 501 Yards", "Par 5", "On Your Left Is Deep Rough",
    "On Your Right Is Trees", "Choose Your Club.", "1-9 For Irons, 1-4 For Woods,", "Or PW For Pitching Wedge.",
  ]);
  assert.ok(tee.every((line) => !/[░▓♣│┌└]/.test(line)), JSON.stringify(tee));
  // The screen is an application to a screen reader: its keys reach the
  // game, not the reader's own browsing keys.
  assert.equal(await page.getByRole("application", { name: "golf screen" }).count(), 1);
  const snapshot = await page.locator("#speech").ariaSnapshot();
  assert.match(snapshot, /- log "what the game says"/);
  assert.match(snapshot, /You Are At No\. 1 Tee[\s\S]*Distance 501 Yards[\s\S]*On Your Left Is Deep Rough[\s\S]*Choose Your Club\./);
  console.log(`# on the first tee a screen reader hears: ${tee.join(" / ")}`);

  // The drive, its meter stopped by a tap as it reads 73; nothing is
  // added to the live region while it runs.
  await phone.showMeter();
  let toPin = 501;
  let first = true;
  let holed = false;
  for (let stroke = 0; stroke < 30 && !holed; ++stroke) {
    await phone.waiting();
    const where = await page.waitForFunction(() => {
      const rows = Array.from({ length: 25 }, (_, i) => golfTest.rowText(i + 1));
      if (rows.some((r) => r.includes(" Your Score On Hole"))) return "holed";
      if (rows.some((r) => r.includes(" press any key when you are ready to putt"))) return "green";
      if (rows[13].slice(3).startsWith(" Choose Your Club.") && document.getElementById("meter").hidden) return "club";
      return "";
    }, null, { timeout: 30000, polling: 50 }).then((h) => h.jsonValue());
    if (where === "holed") {
      holed = true;
      break;
    }
    if (where === "green") {
      const feet = Number(/On The Green\s+(\d+)\s+f/.exec(await phone.row(1))[1]);
      assert.equal(await phone.wanted(), "tap the screen to go on");
      await phone.tapScreenNow();
      await phone.stopAt(Math.min(80, 2 * feet));
      continue;
    }
    assert.equal(await phone.wanted(), "answer with a key below");
    const { keys: club, note } = clubFor(toPin, first);
    await phone.tapKeyNow(club[0]);
    await phone.expectAt(16, 2, club[0] === "p" ? "" : " Choose I For Iron Or W For Wood");
    // The question is on the screen before its wait begins, and the wait
    // is what adds it to the live region: what was heard is read after.
    await phone.waiting();
    const heardBefore = await phone.heard();
    await phone.tapKeyNow(club[1]);
    if (first) {
      await page.waitForFunction(() => !document.getElementById("meter").hidden, null, { timeout: 10000 });
      const during = await page.locator("#speech").ariaSnapshot();
      await sleep(600);
      assert.equal(await page.locator("#speech").ariaSnapshot(), during, "the live region is still during the meter");
      assert.deepEqual(await phone.heard(), heardBefore);
    }
    await phone.stopAt(note);
    first = false;
    // The report is on the screen at the next wait.
    await phone.waiting();
    phone.seen -= 1;  // the loop's own wait is this one
    const report = /It's\s+(\d+)\s+Yards From The Green/.exec(await phone.row(3));
    if (report) toPin = Number(report[1]);
  }
  assert.ok(holed, "the ball was holed");
  const heard = (await phone.heard()).flat().join(" / ");
  assert.match(heard, /Shot Went \d+ Yards\./);
  assert.match(heard, /Your Score On Hole 1 Was/);
  await context.close();
});

// A club and the note to stop its meter at, for a ball `yards` from the
// green: the driver from the tee, else the shortest club that reaches.
function clubFor(yards, fromTee) {
  // A full shot's length with a handicap of 10: 280 yards less 12.5 a
  // unit of club value, and some 10 more from its random draw. An iron or
  // the wedge counts 5 less than its club value (9.5 + n, and 20).
  const full = (value) => 290 - 12.5 * value;
  if (fromTee) return { keys: ["1", "w"], note: 73 };
  const clubs = [
    { keys: ["p", "w"], value: 15 },
    ...[9, 8, 7, 6, 5, 4, 3, 2, 1].map((n) => ({ keys: [String(n), "i"], value: n + 4.5 })),
  ];
  const club = clubs.find((c) => full(c.value) * 0.9 >= yards) || clubs.at(-1);
  const power = Math.min(0.96, yards / full(club.value));
  return { keys: club.keys, note: Math.max(27, Math.round(25 + 50 * power)) };
}

// tolvek on its side, from the landing page to the question of the feet,
// its player chosen by the panel's keys.
async function tolvekAtTheFeet(context) {
  const phone = await Phone.fromLanding(context, "tolvek");
  await phone.answer("2", 15, 1, " Press y to use this sound player");
  await phone.answer("y", 4, 1, " or enter 0 for a random placement");
  await phone.waitWanted("type with the keyboard, then Enter");
  return phone;
}

test("tolvek on a phone: the feet from the soft keyboard by its 229 and composition events, putts by taps, e to leave", async () => {
  const context = await browser.newContext(onItsSide);
  const phone = await tolvekAtTheFeet(context);
  const { page } = phone;

  // A keyboard with suggestions composes "1" and "2" and commits "12";
  // a browser that sends the committed text again after the composition
  // does not double it. Then Backspace twice, as a soft keyboard sends it.
  await page.evaluate(() => {
    const input = document.getElementById("soft-input");
    const key229 = (type) => {
      const event = new KeyboardEvent(type, { key: "Unidentified", bubbles: true, cancelable: true });
      Object.defineProperty(event, "keyCode", { value: 229 });
      input.dispatchEvent(event);
    };
    const input1 = (inputType, data, isComposing) => input.dispatchEvent(
      new InputEvent("input", { inputType, data, isComposing, bubbles: true }));
    input.dispatchEvent(new CompositionEvent("compositionstart", { data: "", bubbles: true }));
    key229("keydown");
    input1("insertCompositionText", "1", true);
    key229("keydown");
    input1("insertCompositionText", "12", true);
    input.dispatchEvent(new CompositionEvent("compositionend", { data: "12", bubbles: true }));
    input1("insertCompositionText", "12", false);
    for (let i = 0; i < 2; ++i) {
      key229("keydown");
      input.dispatchEvent(new InputEvent("beforeinput", { inputType: "deleteContentBackward", bubbles: true, cancelable: true }));
    }
  });
  await phone.expectAt(5, 1, "   ");
  // The panel's own keys at a typed answer: a digit, then its Backspace
  // key takes the digit out again.
  const answered = await phone.rows();
  const screenIs = (same) => page.waitForFunction(([before, wanted]) =>
    before.every((row, r) => golfTest.rowText(r + 1) === row) === wanted, [answered, same], { timeout: 5000 })
    .catch(async () => assert.fail(`the screen ${same ? "changed" : "stayed"}:\n${(await phone.rows()).join("\n")}`));
  await phone.tapKeyNow("3");
  await screenIs(false);
  await phone.tapKeyNow("Backspace");
  await screenIs(true);
  // "2" as a 229 keydown and its input event, then Enter twice over: as
  // a keydown and as the line break that follows it, taken once.
  await page.evaluate(() => {
    const input = document.getElementById("soft-input");
    const event = new KeyboardEvent("keydown", { key: "Unidentified", bubbles: true, cancelable: true });
    Object.defineProperty(event, "keyCode", { value: 229 });
    input.dispatchEvent(event);
    input.value = "2";
    input.dispatchEvent(new InputEvent("input", { inputType: "insertText", data: "2", bubbles: true }));
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    input.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertLineBreak", bubbles: true, cancelable: true }));
  });
  await phone.expectAt(3, 1, " You're On The Green 2 feet From The Pin ");

  await phone.showMeter();
  let sank = false;
  for (let putts = 0; putts < 6 && !sank; ++putts) {
    await phone.expectAt(4, 1, ` Strokes ${putts} `);
    await phone.waitWanted("tap the screen to go on");
    await phone.tapScreen();
    await phone.stopAt(4);
    await page.waitForFunction((p) => golfTest.rowText(5).startsWith(" You sank the putt in") ||
      golfTest.rowText(4).startsWith(` Strokes ${p + 1} `), putts, { timeout: 20000 });
    sank = (await phone.row(5)).startsWith(" You sank the putt in");
  }
  assert.ok(sank, "the ball dropped");
  await phone.expectAt(7, 1, " Press e to exit or any other key to continue");
  assert.match((await phone.heard()).flat().join(" / "), /You sank the putt in \d+ stroke/);
  await phone.tapKey("e");
  await page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
  assert.match(await page.textContent("#overlay-text"), /tolvek has ended/);
  await context.close();
});

// A soft keyboard's Enter comes as a line break or as a new paragraph,
// as the keyboard chooses: either ends the typed answer.
for (const inputType of ["insertLineBreak", "insertParagraph"]) {
  test(`tolvek on a phone: the feet ended by the soft keyboard's ${inputType}`, async () => {
    const context = await browser.newContext(onItsSide);
    const phone = await tolvekAtTheFeet(context);
    const { page } = phone;
    await page.keyboard.insertText("5");
    await page.evaluate((type) => document.getElementById("soft-input").dispatchEvent(
      new InputEvent("beforeinput", { inputType: type, bubbles: true, cancelable: true })), inputType);
    await phone.expectAt(3, 1, " You're On The Green 5 feet From The Pin ");
    await context.close();
  });
}

test("murzel on a phone: the club by its keys, a drive stopped by a tap, F1 read out again, Esc and y to leave", async () => {
  const context = await browser.newContext(upright);
  // The screen's wake lock as the page asks for it and lets it go.
  await context.addInitScript(() => {
    window.wakeLocks = [];
    Object.defineProperty(navigator, "wakeLock", {
      value: {
        request: async (type) => {
          const lock = new EventTarget();
          lock.type = type;
          lock.released = false;
          lock.release = async () => {
            lock.released = true;
            lock.dispatchEvent(new Event("release"));
          };
          window.wakeLocks.push(lock);
          return lock;
        },
      },
    });
    // The page shown before any program runs takes no lock.
    document.addEventListener("DOMContentLoaded", () => {
      document.dispatchEvent(new Event("visibilitychange"));
      window.locksBeforeStart = window.wakeLocks.length;
    });
  });
  const phone = await Phone.fromLanding(context, "murzel");
  const { page } = phone;
  await phone.answer("3", 15, 1, " Press y to use this sound player");
  await phone.answer("y", 14, 4, " Choose Your Club.");
  await phone.showMeter();
  await phone.waitWanted("answer with a key below");
  assert.deepEqual(await page.$$eval("#keys button.answer", (b) => b.map((x) => x.dataset.key)),
    ["1", "2", "3", "4", "5", "6", "7", "8", "9", "p"]);
  assert.equal(await page.evaluate(() => window.locksBeforeStart), 0);
  assert.deepEqual(await page.evaluate(() => window.wakeLocks.map((l) => [l.type, l.released])),
    [["screen", false]]);
  // The browser lets the lock go while the page is hidden; shown again,
  // the page takes another.
  await page.evaluate(async () => {
    await window.wakeLocks[0].release();
    document.dispatchEvent(new Event("visibilitychange"));
  });
  assert.deepEqual(await page.evaluate(() => window.wakeLocks.map((l) => [l.type, l.released])),
    [["screen", true], ["screen", false]]);
  // A key of the panel never keeps the focus: the next hardware key still
  // reaches the game.
  await phone.answer("1", 16, 2, " Choose I For Iron Or W For Wood");
  assert.notEqual(await page.evaluate(() => document.activeElement.tagName), "BUTTON");
  await phone.tapKey("w");
  await phone.stopAt(60);
  await phone.expectAt(5, 1, " Press e to exit or any other key to continue");
  assert.match(await phone.row(3), /^ Your shot went \d+ yards/);
  await phone.waitWanted("tap the screen to go on");
  const shot = (await phone.heard()).at(-1);
  assert.ok(shot.some((line) => /^Your shot went \d+ yards$/.test(line)), JSON.stringify(shot));

  // Any other key goes on; F1 at the club shows the bag again, and it is
  // read again.
  await phone.tapScreen();
  await phone.expectAt(14, 4, " Choose Your Club.");
  await phone.waitWanted("answer with a key below");
  const entries = (await phone.heard()).length;
  // F1 as a screen reader presses it: the key focused, then a click. The
  // focus goes back to the screen, where it was before.
  await phone.waiting();
  await page.evaluate(() => {
    document.getElementById("screen").focus();
    const key = document.querySelector('#keys button[data-key="F1"]');
    key.focus();
    key.click();
  });
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await page.waitForFunction((n) => document.getElementById("speech").children.length > n, entries,
    { timeout: 10000 });
  assert.match((await phone.heard()).at(-1).join(" / "), /This Is Your Bag Of Clubs/);

  await phone.answer("Esc", 25, 1, "Do you want to exit the program Y or N");
  await phone.tapKey("y");
  await page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
  assert.match(await page.textContent("#overlay-text"), /murzel has ended/);
  assert.deepEqual(await page.evaluate(() => window.wakeLocks.map((l) => l.released)), [true, true]);
  // Once the program has ended, the page shown again takes none.
  await page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
  assert.equal(await page.evaluate(() => window.wakeLocks.length), 2);
  await context.close();
});
