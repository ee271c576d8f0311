// The page's own words and controls: its info page, its help, a kavrin.cfg
// far longer than a terminal's command line, the records saved to a file
// and loaded from one (the terminal version's kavrin.sav, byte for byte),
// and the choice of another sound player, each asked first in the page's
// own dialog.
//
//   node controls.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { startSite, stopSite, GamePage, builtFile, sleep } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

// A file of the page's storage as the page's own store reads it: a string
// of byte values, null when there is none.
const stored = (game, name) => game.page.evaluate((n) => new FileStore().read(n), name);
const store = (game, name, content) => game.page.evaluate(([n, c]) => new FileStore().write(n, c), [name, content]);
const status = (game) => game.page.textContent("#status");
const asking = (game) => game.page.evaluate(() => document.getElementById("ask").open);

// The start's Space from the screen: on a control it would be the control's.
async function start(game) {
  await game.page.focus("#screen");
  await game.start();
}

async function openControls(game) {
  if (!(await game.page.evaluate(() => document.getElementById("page-files").open))) {
    await game.page.click("#page-files summary");
  }
}

async function statusSays(game, pattern) {
  await game.page.waitForFunction((source) => new RegExp(source).test(document.getElementById("status").textContent),
    pattern.source, { timeout: 5000 }).catch(async () => {
    assert.fail(`the status line should match ${pattern}; it says "${await status(game)}"`);
  });
}

// The records as kavrin in a terminal writes them: CR LF lines, three a
// course, a holder's name in the PC character set (0x82 é, 0x94 ö, 0xE1 ß).
const terminalRecords = Buffer.from(["71", "Jos\x82 M\x94ller", "01-02-1990", "68", "Stra\xe1er",
  "05-06-1991", "Way over par", "We forget who", "Whatever day it was"].map((l) => `${l}\r\n`).join(""), "latin1");
const otherLines = ["70", "Ann", "12-24-2025", "66", "Bo", "11-30-2025", "80", "Cy", "10-31-2025"];
const otherRecords = Buffer.from(otherLines.map((l) => `${l}\r\n`).join(""), "latin1");

// Loads `buffer` through the page's control, as a person picks a file.
async function loadFile(game, name, buffer) {
  const [chooser] = await Promise.all([
    game.page.waitForEvent("filechooser"),
    game.page.click("#load-records"),
  ]);
  await chooser.setFiles({ name, mimeType: "application/octet-stream", buffer });
}

test("the info page and the help speak of the page: its keys, its controls and what this browser keeps, no shell, option or home directory", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  await game.start();
  await game.waitForText(" Please press the number of the sound player program to try");
  await game.press("1");
  await game.waitForText(" Press y to use this sound player");
  await game.press("y");
  await game.waitForText(" Press any key");
  const shown = (await game.rows()).slice(4, 24).map((row) => row.trimEnd()).join("\n");
  for (const words of ["F10", "Esc", "Ctrl-S and Ctrl-Q", "\"show the meter\"", "screen reader",
    "\"choose another sound player\"", "This browser keeps the course records",
    "another browser, or another site, has its own", "\"save the records to a file\"",
    "\"load the records", "no shell here"]) {
    assert.ok(shown.includes(words), `the page should say ${words}:\n${shown}`);
  }
  for (const words of ["--show-meter", "KAVRIN_SHOW_METER", "~/", ".local/share", "XDG_DATA_HOME",
    "delete", "type exit"]) {
    assert.ok(!shown.includes(words), `the page should not say ${words}:\n${shown}`);
  }
  // It fits the screen as the terminal's does: lines of at most 79
  // characters ended by CR LF, the prompt alone on row 25.
  const file = fs.readFileSync(path.join(site, builtFile(site, "kavrin.txt")), "latin1");
  const lines = file.split("\r\n");
  assert.equal(lines.pop(), "");
  assert.ok(lines.length <= 20 && lines.every((line) => line.length <= 79 && !line.includes("\n")),
    JSON.stringify(lines.map((line) => line.length)));
  assert.equal((await game.row(25)).trimEnd(), "     Press any key");
  const help = await game.page.textContent("#reader-help");
  assert.match(help.replace(/\s+/g, " "), /Ctrl-S and Ctrl-Q, ordinary keys in the terminal version, are the browser's here/);
  await context.close();
});

for (const [program, content, waitsAt] of [
  ["kavrin", "a player's command", " Would You Like Instructions? <Y/N>"],
  ["murzel", "no command at all", " Choose Your Club."],
]) {
  test(`${program}: a kavrin.cfg of 5 MB (${content}) starts the program, which plays on without stopping or starting again`, async () => {
    const context = await browser.newContext();
    const game = await GamePage.open(context, base, program);
    const length = 5 * 1024 * 1024;
    const written = await game.page.evaluate(([player, n]) => new FileStore().write("kavrin.cfg",
      `${player ? "plany " : ""}${"x".repeat(n)}\r\n`), [content === "a player's command", length]);
    assert.equal(written, null);
    // Each run's start, and each worker made after the key (the page makes
    // the first run's before it, and the next run's when a run ends).
    await game.page.evaluate(() => {
      const page = golfTest.page;
      const received = page.received.bind(page);
      window.runs = 0;
      page.received = (message) => {
        if (message.t === GolfTag.running) window.runs += 1;
        received(message);
      };
    });
    let starts = 0;
    game.page.on("worker", () => { starts += 1; });
    const began = Date.now();
    await game.start();
    await game.waitForText(waitsAt);
    console.log(`# ${program} with a 5 MB kavrin.cfg: ${Date.now() - began} ms from the key to "${waitsAt.trim()}"`);
    await sleep(1500);
    assert.equal(await game.page.evaluate(() => golfTest.running), true);
    assert.equal(await game.page.evaluate(() => document.getElementById("overlay").hidden), true);
    assert.equal(await game.page.evaluate(() => window.runs), 1);
    assert.equal(starts, 0);
    assert.ok((await game.rows()).some((row) => row.includes(waitsAt)));
    assert.equal((await stored(game, "kavrin.cfg")).length, length + (content === "a player's command" ? 8 : 2));
    await context.close();
  });
}

test("the controls' group, opened, stays beside the screen at 1024x768 and 800x600, each control inside the window", async () => {
  for (const [width, height] of [[1024, 768], [800, 600]]) {
    const context = await browser.newContext({ viewport: { width, height } });
    const game = await GamePage.open(context, base, "kavrin");
    await openControls(game);
    await game.page.waitForFunction(() => document.getElementById("page-files").open);
    await sleep(100);
    const boxes = await game.page.evaluate(() => ["screen", "choose-player", "save-records", "load-records"]
      .map((id) => document.getElementById(id).getBoundingClientRect().toJSON()));
    const [screen, ...controls] = boxes;
    for (const box of controls) {
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, JSON.stringify(box));
      assert.ok(box.right <= screen.left || box.left >= screen.right || box.bottom <= screen.top ||
        box.top >= screen.bottom, `${width}x${height}: ${JSON.stringify({ box, screen })}`);
    }
    await context.close();
  }
});

test("records: loaded from a file the terminal wrote and saved back byte for byte; the question's no, or Esc, changes nothing and no key of it reaches the game", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  await store(game, "kavrin.cfg", "wplay /q\r\n");
  let downloads = 0;
  game.page.on("download", () => { downloads += 1; });
  await openControls(game);

  // Nothing kept yet: nothing to save, and a load asks nothing.
  await game.page.click("#save-records");
  await statusSays(game, /^No course records are kept in this browser yet\.$/);
  await loadFile(game, "kavrin.sav", terminalRecords);
  await statusSays(game, /^The records of kavrin\.sav are now kept in this browser\.$/);
  assert.equal(await asking(game), false);
  assert.deepEqual(Buffer.from(await stored(game, "kavrin.sav"), "latin1"), terminalRecords);

  const [download] = await Promise.all([game.page.waitForEvent("download"), game.page.click("#save-records")]);
  assert.equal(download.suggestedFilename(), "kavrin.sav");
  assert.deepEqual(fs.readFileSync(await download.path()), terminalRecords);
  assert.equal(downloads, 1);

  // With a program waiting at its question: the dialog keeps every key.
  await start(game);
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  const before = await game.rows();
  for (const answer of ["no", "Escape"]) {
    await loadFile(game, "other.sav", otherRecords);
    await game.page.waitForFunction(() => document.getElementById("ask").open);
    assert.equal(await game.page.textContent("#ask-question"), "replace the records kept in this browser?");
    assert.equal(await game.page.evaluate(() => document.activeElement.id), "ask-no");
    // y at the title would go on to the instructions; Esc would leave.
    await game.press("y");
    if (answer === "no") await game.page.click("#ask-no");
    else await game.press("Escape");
    await statusSays(game, /^The records kept in this browser are as they were\.$/);
    assert.equal(await asking(game), false);
    assert.deepEqual(Buffer.from(await stored(game, "kavrin.sav"), "latin1"), terminalRecords, answer);
  }
  await sleep(300);
  assert.deepEqual(await game.rows(), before, "no key of the dialog reached the game");
  assert.equal(await game.page.evaluate(() => golfTest.running), true);

  // Yes replaces them, and the program reads what was loaded.
  await loadFile(game, "other.sav", otherRecords);
  await game.page.waitForFunction(() => document.getElementById("ask").open);
  await game.page.click("#ask-yes");
  await statusSays(game, /^The records of other\.sav are now kept in this browser\.$/);
  assert.deepEqual(Buffer.from(await game.readFile("kavrin.sav"), "latin1"), otherRecords);

  // What is no records file is refused before anything is asked.
  for (const [name, buffer, why] of [
    ["big.sav", Buffer.alloc(64 * 1024 + 1, 0x41), /it is larger than 64 KiB/],
    ["empty.sav", Buffer.alloc(0), /it is empty/],
    ["short.sav", Buffer.from("71\r\nAnn\r\n01-02-1990\r\n", "latin1"), /it holds fewer lines than the three of each of the three courses/],
    ["picture.png", Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]), /it is not a text file/],
  ]) {
    await loadFile(game, name, buffer);
    await statusSays(game, new RegExp(`^${name.replace(".", "\\.")} was not loaded: ${why.source}\\.$`));
    assert.equal(await asking(game), false, name);
    assert.deepEqual(Buffer.from(await stored(game, "kavrin.sav"), "latin1"), otherRecords, name);
  }
  // Lines that end in a lone LF, the last with no line break at all: the
  // nine lines still, taken as they are.
  const bareRecords = Buffer.from(otherLines.join("\n"), "latin1");
  await loadFile(game, "bare.sav", bareRecords);
  await game.page.waitForFunction(() => document.getElementById("ask").open);
  await game.page.click("#ask-yes");
  await statusSays(game, /^The records of bare\.sav are now kept in this browser\.$/);
  assert.deepEqual(Buffer.from(await stored(game, "kavrin.sav"), "latin1"), bareRecords);
  await context.close();
});

test("choose another sound player: reached by the keyboard, asked first, no keeps the player, yes forgets it and the next start offers the choice", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "tolvek");
  await openControls(game);
  await game.page.click("#choose-player");
  await statusSays(game, /^No sound player is chosen in this browser yet: the next start offers the choice\.$/);
  assert.equal(await asking(game), false);

  await store(game, "kavrin.cfg", "plany\r\n");
  await start(game);
  await game.waitForText(" or enter 0 for a random placement");
  const before = await game.rows();
  // From the screen by Tab to the control, Enter on it, Enter on the
  // dialog's no (where the focus starts): the player stays, and the focus
  // goes back to the control.
  const focused = () => game.page.evaluate(() => document.activeElement.id);
  await game.page.focus("#screen");
  for (let tab = 0; tab < 6 && (await focused()) !== "choose-player"; ++tab) await game.press("Tab");
  assert.equal(await focused(), "choose-player");
  await game.press("Enter");
  await game.page.waitForFunction(() => document.getElementById("ask").open);
  assert.match(await game.page.textContent("#ask-detail"), /The program running in this tab keeps its player until it ends\./);
  await game.press("Enter");
  await statusSays(game, /^The sound player chosen is kept\.$/);
  assert.equal(await focused(), "choose-player");
  assert.equal(await stored(game, "kavrin.cfg"), "plany\r\n");

  await game.press("Enter");
  await game.page.waitForFunction(() => document.getElementById("ask").open);
  await game.page.click("#ask-yes");
  await statusSays(game, /^The sound player is forgotten: the next start offers the choice \(this program keeps its player\)\.$/);
  assert.equal(await stored(game, "kavrin.cfg"), null);
  await sleep(300);
  assert.deepEqual(await game.rows(), before, "the program played on, untouched");

  await game.page.reload();
  await start(game);
  await game.waitForText(" Please press the number of the sound player program to try");
  await context.close();
});

test("records: a kavrin.sav the page did not write, met by the save control, is set aside as it was and offered as UTF-8 once what the control says has gone", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  const value = "71\r\nJos\u20ac\r\n01-02-1990\r\n";
  await store(game, "kavrin.sav", value);
  await openControls(game);
  await game.page.click("#save-records");
  // The status line shows one message at a time: the control's answer
  // until the program's start, then the file set aside.
  await statusSays(game, /^No course records are kept in this browser yet\.$/);
  await start(game);
  await statusSays(game, /^kavrin\.sav held something this page did not write: it was made anew, and what it held is kept as kavrin\.sav\.bak\. save kavrin\.sav\.bak as a file$/);
  assert.equal(await stored(game, "kavrin.sav"), null);
  const [download] = await Promise.all([game.page.waitForEvent("download"), game.page.click("#status a")]);
  assert.equal(download.suggestedFilename(), "kavrin.sav.bak.txt");
  assert.deepEqual(fs.readFileSync(await download.path()), Buffer.from(value, "utf8"));
  await context.close();
});
