// The page's storage at its edges: a browser that keeps nothing for the
// site, a full one, two tabs setting course records at once under the
// file's lock, and stored values the page did not write.
//
//   node storage.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startSite, stopSite, launchProfile, GamePage, builtFile, sleep } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

const blockedText = "This browser keeps nothing for this page: you can play, but no record or sound choice is kept.";
const defaults = "Way over par\r\nWe forget who\r\nWhatever day it was\r\n";
const record = (score, holder, date) => `${score}\r\n${holder}\r\n${date}\r\n`;
const lockName = "kavrin-file:kavrin.sav";

// A page of the site with the file store loaded, to put values in the
// browser's storage and read them back as they are.
async function storePage(context) {
  const page = await context.newPage();
  await page.goto(`${base}/index.html`);
  await page.addScriptTag({ url: `${base}/${builtFile(site, "files.js")}` });
  return page;
}

async function store(page, files) {
  const failures = await page.evaluate(async (entries) => {
    const files = new FileStore();
    const out = [];
    for (const [name, value] of entries) out.push(await files.write(name, value));
    return out.filter((f) => f !== null);
  }, Object.entries(files));
  assert.deepEqual(failures, []);
}

// Every stored value by its name, as stored.
function stored(page) {
  return page.evaluate(() => new FileStore().transact(["files"], "readonly", (t) => {
    const out = {};
    const cursor = t.objectStore("files").openCursor();
    cursor.onsuccess = () => {
      if (!cursor.result) return;
      out[cursor.result.key] = cursor.result.value;
      cursor.result.continue();
    };
    return out;
  }));
}

// This browser's today as the records are dated, month-day-year.
const today = (page) => page.evaluate(() => {
  const now = new Date();
  const two = (n) => String(n).padStart(2, "0");
  return `${two(now.getMonth() + 1)}-${two(now.getDate())}-${now.getFullYear()}`;
});

const rowAt = (game, row, column, text) => game.expectAt(row, column, text, 15000);

// kavrin's record step after a round of `strokes` on `course`.
async function roundEnd(context, course, strokes) {
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  await page.goto(`${base}/records.html?course=${course}&strokes=${strokes}`);
  await page.evaluate(() => recordsStarted);
  return new GamePage(page);
}

const askedForName = (game) =>
  rowAt(game, 20, 9, " Please enter your name as the new record holder for this course");
const playAgain = " Would You Like To Play Again? <Y/N> ";

test("a browser that keeps nothing for the site: the program plays on, and the page says once that nothing is kept", async () => {
  // Cookies and site data blocked for every site, as a user can choose:
  // the browser then refuses the page's storage and its Web Locks.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kavrin-blocked-"));
  fs.mkdirSync(path.join(profile, "Default"));
  fs.writeFileSync(path.join(profile, "Default", "Preferences"),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  const context = await launchProfile(profile);
  try {
    const game = await GamePage.open(context, base, "kavrin");
    const refused = await game.page.evaluate(() => new Promise((resolve) => {
      const request = indexedDB.open("kavrin", 1);
      request.onsuccess = () => resolve(null);
      request.onerror = () => resolve(request.error.name);
    }));
    assert.notEqual(refused, null, "the browser should refuse the storage");
    await game.start();
    await rowAt(game, 8, 1, " Please press the number of the sound player program to try");
    await game.press("1");
    await rowAt(game, 15, 1, " Press y to use this sound player");
    await game.press("y");
    // The choice's write did not stop the program: the info page, then
    // the set-up, and the choice is kept for this run.
    await rowAt(game, 25, 5, " Press any key");
    assert.equal(await game.readFile("kavrin.cfg"), "wplay /q\r\n");
    await game.press("x");
    await rowAt(game, 10, 22, " Would You Like Instructions? <Y/N>");
    assert.equal(await game.page.textContent("#status"), blockedText);
    assert.equal(await game.page.evaluate(() => golfTest.running), true);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test("a full storage is no blocked one: the write that does not fit stops the program and says why", async () => {
  const context = await browser.newContext();
  const files = await storePage(context);
  const cdp = await context.newCDPSession(files);
  // The origin with its slash: without it the browser takes no override.
  // The storage, opened after it, holds nothing and has no room.
  await cdp.send("Storage.overrideQuotaForOrigin", { origin: `${base}/`, quotaSize: 1 });
  const game = await GamePage.open(context, base, "kavrin");
  await game.start();
  await rowAt(game, 8, 1, " Please press the number of the sound player program to try");
  await game.press("1");
  await rowAt(game, 15, 1, " Press y to use this sound player");
  await game.press("y");
  await game.page.waitForFunction(() => !golfTest.running, null, { timeout: 10000 });
  assert.match(await game.page.textContent("#overlay-text"),
    /^kavrin: cannot write kavrin\.cfg: the browser's storage for this page is full \(QuotaExceededError.*\)\. Press Enter or click to start kavrin again\.$/);
  assert.equal(await game.page.textContent("#status"), "");
  await context.close();
});

// Two tabs end rounds at once, each taking the record by what it read;
// their writes wait for a lock a third page holds, which meanwhile sets
// course 3's record as another program would.
const together = [
  {
    name: "different courses: both records are kept",
    tabs: [{ course: 1, strokes: 65, holder: "Di" }, { course: 2, strokes: 66, holder: "Ed" }],
    file: (date) => record(" 65", "Di", date) + record(" 66", "Ed", date) + record(" 69", "Fay", "03-04-2021"),
  },
  {
    name: "one course: the better round holds, whichever writes first",
    tabs: [{ course: 1, strokes: 67, holder: "Ed" }, { course: 1, strokes: 65, holder: "Di" }],
    file: (date) => record(" 65", "Di", date) + record(" 75", "Bo", "05-06-2020") + record(" 69", "Fay", "03-04-2021"),
  },
];

for (const { name, tabs, file } of together) {
  test(`two tabs set course records at once, ${name}; each write waits for the file's lock and reads the file again`, async () => {
    const context = await browser.newContext();
    const holder = await storePage(context);
    await store(holder, {
      "kavrin.cfg": "wplay /q\r\n",
      "kavrin.sav": record(" 70", "Ann", "01-02-2020") + record(" 75", "Bo", "05-06-2020") + record(" 80", "Cy", "07-08-2020"),
    });
    const before = await today(holder);
    const games = [];
    for (const tab of tabs) games.push(await roundEnd(context, tab.course, tab.strokes));
    await Promise.all(games.map(askedForName));
    for (const [i, game] of games.entries()) await game.type(tabs[i].holder);

    await holder.evaluate((lock) => new Promise((held) => {
      navigator.locks.request(lock, () => new Promise((release) => {
        window.release = release;
        held();
      }));
    }), lockName);
    const entered = Date.now();
    await Promise.all(games.map((game) => game.press("Enter")));
    // Both wait for the lock, asking nothing more.
    const waiting = () => holder.evaluate(async (lock) => (await navigator.locks.query()).pending
      .filter((r) => r.name === lock).length, lockName);
    for (const end = Date.now() + 5000; await waiting() < 2 && Date.now() < end;) await sleep(20);
    assert.equal(await waiting(), 2);
    await sleep(300);
    for (const game of games) assert.ok(!(await game.row(24)).includes(playAgain.trim()));
    // Another program's record, written under the lock meanwhile.
    const sav = (await stored(holder))["kavrin.sav"];
    await store(holder, { "kavrin.sav": sav.split("\r\n").slice(0, 6).map((l) => `${l}\r\n`).join("") +
      record(" 69", "Fay", "03-04-2021") });
    const released = Date.now();
    await holder.evaluate(() => window.release());
    await Promise.all(games.map((game) => rowAt(game, 24, 23, playAgain)));
    const waited = Date.now() - released;
    console.log(`# ${name}: the writes waited ${released - entered} ms for the lock; both done ${waited} ms after its release`);

    const after = await today(holder);
    const written = (await stored(holder))["kavrin.sav"];
    const dated = [before, after].find((date) => written === file(date));
    assert.ok(dated, `kavrin.sav holds ${JSON.stringify(written)}, dated ${before}`);
    assert.equal((await holder.evaluate(() => navigator.locks.query())).held.length, 0);
    await context.close();
  });
}

test("a course record set in the page is dated month-day-year, as in the terminal", async () => {
  const context = await browser.newContext();
  const files = await storePage(context);
  await store(files, { "kavrin.cfg": "wplay /q\r\n" });
  const before = await today(files);
  const game = await roundEnd(context, 2, 71);
  await askedForName(game);
  await game.type("Gus");
  const started = Date.now();
  await game.press("Enter");
  await rowAt(game, 24, 23, playAgain);
  console.log(`# a record written with nobody else holding the lock: ${Date.now() - started} ms from Enter to the question`);
  const after = await today(files);
  const lines = (await stored(files))["kavrin.sav"].split("\r\n");
  assert.deepEqual(lines.slice(3, 5), [" 71", "Gus"]);
  assert.ok([before, after].includes(lines[5]), `the date line ${lines[5]}, today ${before}`);
  assert.match(lines[5], /^(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4}$/);
  await context.close();
});

// A value in the storage that the page did not write: kept as it was in the
// file's next backup, the file made anew, and the backup offered as UTF-8.
const damaged = [
  {
    name: "kavrin.sav with a euro sign in a holder's name, in the storage",
    file: "kavrin.sav",
    value: record(" 70", "Jos€", "01-02-2020") + defaults + defaults,
    before: { "kavrin.sav.bak": "an earlier backup\r\n" },
    backup: "kavrin.sav.bak.1",
  },
  {
    name: "kavrin.sav that is not text at all",
    file: "kavrin.sav",
    value: { scores: [70, 71] },
    export: '{"scores":[70,71]}',
    backup: "kavrin.sav.bak",
  },
  {
    name: "kavrin.cfg with a character above U+00FF, copied from localStorage",
    file: "kavrin.cfg",
    value: "wplay /q \u0160\r\n",
    migrated: true,
    backup: "kavrin.cfg.bak",
  },
];

for (const c of damaged) {
  test(`a damaged file, ${c.name}: kept unchanged as ${c.backup}, made anew, offered as a UTF-8 file`, async () => {
    const context = await browser.newContext();
    const files = await storePage(context);
    await store(files, { ...(c.file === "kavrin.cfg" ? {} : { "kavrin.cfg": "wplay /q\r\n" }), ...(c.before || {}) });
    if (c.migrated) {
      await files.evaluate(([name, value]) => localStorage.setItem(`kavrin:${name}`, value), [c.file, c.value]);
    } else {
      await store(files, { [c.file]: c.value });
    }
    let game;
    if (c.file === "kavrin.sav") {
      game = await roundEnd(context, 1, 90);
      // Mended anew: the defaults, and the round takes the record.
      await rowAt(game, 16, 10, " The record for this course was Way over par");
    } else {
      game = await GamePage.open(context, base, "kavrin");
      await game.start();
      // Chosen again.
      await rowAt(game, 8, 1, " Please press the number of the sound player program to try");
    }
    const now = await stored(files);
    assert.deepEqual(now[c.backup], c.value);
    for (const [name, value] of Object.entries(c.before || {})) assert.equal(now[name], value);
    if (c.file === "kavrin.sav") assert.equal(now["kavrin.sav"], defaults + defaults + defaults);
    else assert.equal(now["kavrin.cfg"], undefined);

    const status = await game.page.textContent("#status");
    assert.equal(status, `${c.file} held something this page did not write: it was made anew, ` +
      `and what it held is kept as ${c.backup}. save ${c.backup} as a file`);
    const [download] = await Promise.all([game.page.waitForEvent("download"), game.page.click("#status a")]);
    assert.equal(download.suggestedFilename(), `${c.backup}.txt`);
    const bytes = fs.readFileSync(await download.path());
    assert.deepEqual(bytes, Buffer.from(c.export || c.value, "utf8"));
    await context.close();
  });
}

test("a backup that holds something the page did not write is left as it is, and the next backup takes the next name", async () => {
  const context = await browser.newContext();
  const files = await storePage(context);
  const short = record(" 70", "Ann", "01-02-2020") + " 68\r\n";
  await store(files, { "kavrin.cfg": "wplay /q\r\n", "kavrin.sav": short, "kavrin.sav.bak": "Jos€\r\n" });
  const game = await roundEnd(context, 2, 90);
  await rowAt(game, 16, 10, " The record for this course was Way over par");
  const now = await stored(files);
  assert.equal(now["kavrin.sav.bak"], "Jos€\r\n");
  assert.equal(now["kavrin.sav.bak.1"], short);
  assert.equal(now["kavrin.sav"], record(" 70", "Ann", "01-02-2020") + defaults + defaults);
  assert.equal(await game.page.textContent("#status"), "");
  await context.close();
});
