// The page as a web page: how its cells are drawn (read from screenshots),
// the room round the grid, the visible meter's bar, the keys it leaves to
// the browser, and what an idle program costs.
//
//   node page.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { startSite, stopSite, launch, GamePage, sleep } from "./harness.mjs";
import { decodePng } from "./png.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const inside = (a, width, height) => a.left >= 0 && a.top >= 0 && a.right <= width && a.bottom <= height;

let server;
let base;
let browser;

test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

// Rows drawn straight into the page's cells (white on black), from column 1.
const pattern = {
  3: "         █▓█",
  4: "         █▓█",
  5: "         █▓█",
  6: "         █▓█",
  7: "         █▓█",
  10: "         ╔══╗     ┌─┐     │ ║",
  11: "         ║  ║     │ │     │ ║",
  12: "         ╠══╣     ├─┤     │ ║",
  13: "         ║  ║     │ │     │ ║",
  14: "         ╚══╝     └─┘     │ ║",
  16: "         ══════ ──────",
  18: "         ____ Name_",
};

async function drawPattern(page) {
  await page.evaluate(async (rows) => {
    await document.fonts.ready;
    document.getElementById("overlay").hidden = true;
    const elements = document.querySelectorAll("#screen .row");
    for (const [row, line] of Object.entries(rows)) {
      GolfCells.fillRow(elements[row - 1], line.padEnd(80), new Uint8Array(80).fill(0x0f));
    }
  }, pattern);
}

// Where a cell's device pixels lie.
async function geometry(page) {
  return page.evaluate(() => {
    const screen = document.getElementById("screen");
    const box = screen.getBoundingClientRect();
    const style = getComputedStyle(screen);
    return {
      dpr: devicePixelRatio,
      left: box.left, top: box.top, right: box.right, bottom: box.bottom,
      cellWidth: parseFloat(style.getPropertyValue("--cell-w")),
      cellHeight: parseFloat(style.getPropertyValue("--cell-h")),
      width: innerWidth, height: innerHeight,
    };
  });
}

// The device pixels of cell (row, column), 1-based: [x0, x1) by [y0, y1).
function cellPixels(g, row, column) {
  const x0 = Math.round((g.left + (column - 1) * g.cellWidth) * g.dpr);
  const y0 = Math.round((g.top + (row - 1) * g.cellHeight) * g.dpr);
  return { x0, y0, x1: x0 + Math.round(g.cellWidth * g.dpr), y1: y0 + Math.round(g.cellHeight * g.dpr) };
}

// The pixels of one device row across a cell, as a string of colours.
const across = (png, cell, y) => Array.from({ length: cell.x1 - cell.x0 }, (_, i) => png.at(cell.x0 + i, y)).join(" ");
const down = (png, cell, x) => Array.from({ length: cell.y1 - cell.y0 }, (_, i) => png.at(x, cell.y0 + i)).join(" ");

for (const [width, height] of [[1024, 768], [800, 600]]) {
  for (const dpr of [1, 2, 3]) {
    test(`drawing at ${width}x${height}, ${dpr} device pixels a pixel: lines and blocks join without a seam or a tick, underscores show, the grid keeps off the edge`, async () => {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr });
      const game = await GamePage.open(context, base, "kavrin");
      await drawPattern(game.page);
      const g = await geometry(game.page);
      assert.equal(g.dpr, dpr);
      // Whole device pixels: the cells and where they start.
      for (const v of [g.cellWidth * dpr, g.cellHeight * dpr, g.left * dpr, g.top * dpr]) {
        assert.ok(Math.abs(v - Math.round(v)) < 1e-6, JSON.stringify(g));
      }
      // Room all round the grid.
      assert.ok(g.left >= 8 && g.top >= 8 && g.right <= width - 8 && g.bottom <= height - 8, JSON.stringify(g));
      const side = await game.page.evaluate(() => document.getElementById("side").getBoundingClientRect().toJSON());
      assert.ok(!overlap(side, g) && inside(side, width, height), JSON.stringify({ side, g }));

      const png = decodePng(await game.page.screenshot());
      const white = "255,255,255";
      // The flag: every pixel of a column of full blocks is lit, and a
      // column of dark shades is one even colour.
      const top = cellPixels(g, 3, 10);
      const bottom = cellPixels(g, 7, 10);
      const shade = new Set();
      for (let y = top.y0; y < bottom.y1; ++y) {
        for (let x = top.x0; x < top.x1; ++x) assert.equal(png.at(x, y), white, `█ at ${x},${y}`);
        const s = cellPixels(g, 3, 11);
        for (let x = s.x0; x < s.x1; ++x) shade.add(png.at(x, y));
      }
      assert.equal(shade.size, 1, `▓ shows ${[...shade].slice(0, 4)}`);
      assert.notEqual([...shade][0], "0,0,0");
      assert.notEqual([...shade][0], white);

      // A stack of │ and of ║: every device row of the stack the same, so
      // no gap where rows meet and nothing beside the line.
      for (const column of [27, 29]) {
        const first = cellPixels(g, 10, column);
        const last = cellPixels(g, 14, column);
        const wanted = across(png, first, first.y0);
        assert.ok(wanted.includes(white), `column ${column} shows a line`);
        for (let y = first.y0; y < last.y1; ++y) {
          assert.equal(across(png, first, y), wanted, `column ${column}, device row ${y}`);
        }
      }
      // The boxes' sides join their corners and tees: the same pixels at
      // the top of each cell as at the bottom of the one above.
      for (const column of [10, 13, 19, 21]) {
        for (let row = 10; row < 14; ++row) {
          const upper = cellPixels(g, row, column);
          const lower = cellPixels(g, row + 1, column);
          assert.equal(across(png, lower, lower.y0), across(png, upper, upper.y1 - 1),
            `rows ${row} and ${row + 1}, column ${column}`);
        }
      }
      // Runs of ═ and ─ and of underscores: every device column the same.
      for (const [row, from, to] of [[16, 10, 15], [16, 17, 22], [18, 10, 13]]) {
        const first = cellPixels(g, row, from);
        const wanted = down(png, first, first.x0);
        assert.ok(wanted.includes(white), `row ${row} from column ${from} shows a line`);
        const last = cellPixels(g, row, to);
        for (let x = first.x0; x < last.x1; ++x) {
          assert.equal(down(png, first, x), wanted, `row ${row}, device column ${x}`);
        }
      }
      // The characters stay in the text as they are.
      assert.equal((await game.row(10)).slice(9, 13), "╔══╗");
      assert.equal((await game.row(18)).slice(9, 18), "____ Name");
      await context.close();
    });
  }
}

// The line glyphs of the PC's set by their arms, as their names say: up,
// right, down and left; 1 a single line, 2 a double one.
const lineGlyphs = {
  "│": "1010", "┤": "1011", "╡": "1012", "╢": "2021", "╖": "0021", "╕": "0012", "╣": "2022", "║": "2020",
  "╗": "0022", "╝": "2002", "╜": "2001", "╛": "1002", "┐": "0011", "└": "1100", "┴": "1101", "┬": "0111",
  "├": "1110", "─": "0101", "┼": "1111", "╞": "1210", "╟": "2120", "╚": "2200", "╔": "0220", "╩": "2202",
  "╦": "0222", "╠": "2220", "═": "0202", "╬": "2222", "╧": "1202", "╨": "2101", "╤": "0212", "╥": "0121",
  "╙": "2100", "╘": "1200", "╒": "0210", "╓": "0120", "╫": "2121", "╪": "1212", "┘": "1001", "┌": "0110",
};

// Lit stretches in a string of pixel colours.
const strokes = (pixels) => pixels.split(" ").filter((p, i, all) => p !== "0,0,0" && (i === 0 || all[i - 1] === "0,0,0")).length;

test("drawing: each line glyph alone in its cell crosses the cell's edges with its arms, single or double", async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 3 });
  const game = await GamePage.open(context, base, "kavrin");
  const glyphs = Object.keys(lineGlyphs);
  // Each in a column of its own (2, 4, ...) with a blank between.
  await game.page.evaluate(async (line) => {
    await document.fonts.ready;
    document.getElementById("overlay").hidden = true;
    const row = document.querySelectorAll("#screen .row")[19];
    GolfCells.fillRow(row, line.padEnd(80), new Uint8Array(80).fill(0x0f));
  }, glyphs.map((glyph) => ` ${glyph}`).join(""));
  const g = await geometry(game.page);
  const png = decodePng(await game.page.screenshot());
  const drawn = Object.fromEntries(glyphs.map((glyph, i) => {
    const cell = cellPixels(g, 20, 2 + 2 * i);
    return [glyph, [across(png, cell, cell.y0), down(png, cell, cell.x1 - 1),
      across(png, cell, cell.y1 - 1), down(png, cell, cell.x0)].map(strokes).join("")];
  }));
  assert.deepEqual(drawn, lineGlyphs);
  await context.close();
});

test("the visible meter: its number beside its bar, below its label, the putt bar from 0 to 80 and the swing bar from 25 to 75", async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  await game.waitForText(" Choose Your Club.");
  await game.page.click("#show-meter");
  const cases = [[1, 0, 0], [1, 20, 0.25], [1, 40, 0.5], [1, 80, 1], [0, 25, 0], [0, 50, 0.5], [0, 75, 1]];
  for (const [ladder, note, fraction] of cases) {
    const shown = await game.page.evaluate(([l, n]) => {
      golfTest.meterNote(l, n, performance.now() - 1);
      const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return {
        fill: rect("meter-fill"), bar: rect("meter-bar"), label: rect("meter-label"),
        text: document.getElementById("meter-label").textContent,
        colour: getComputedStyle(document.getElementById("meter-fill")).backgroundColor,
        choice: document.querySelector("#side label").getBoundingClientRect().toJSON(),
        screen: rect("screen"),
      };
    }, [ladder, note]);
    const inner = shown.bar.height - 2;  // inside its border
    assert.ok(Math.abs(shown.fill.height - fraction * inner) < 0.6,
      `${ladder ? "putt" : "swing"} note ${note}: ${shown.fill.height} of ${inner}`);
    assert.equal(shown.text, String(note));
    // The putt's bar in blue, the swing's in green.
    assert.equal(shown.colour, ladder ? "rgb(85, 170, 255)" : "rgb(85, 204, 85)", `${ladder ? "putt" : "swing"} note ${note}`);
    // The number covers neither the label nor the bar nor the screen, and
    // all of the meter is in the window.
    for (const other of [shown.choice, shown.bar, shown.screen]) {
      assert.ok(!overlap(shown.label, other), JSON.stringify(shown));
    }
    assert.ok(!overlap(shown.bar, shown.screen) && !overlap(shown.bar, shown.choice), JSON.stringify(shown));
    assert.ok(inside(shown.bar, 1024, 768) && inside(shown.label, 1024, 768), JSON.stringify(shown));
  }
  await context.close();
});

// The cell the page's cursor stands in, 1-based (null: hidden): the row
// whose box holds its top, the column by its left edge.
const cursorCell = (page) => page.evaluate(() => {
  const cursor = document.querySelector("#screen .cursor");
  if (cursor.hidden) return null;
  const box = cursor.getBoundingClientRect();
  const rows = Array.from(document.querySelectorAll("#screen .row"), (row) => row.getBoundingClientRect());
  const row = rows.findIndex((r) => r.top <= box.top && box.top < r.bottom);
  const width = parseFloat(getComputedStyle(document.getElementById("screen")).getPropertyValue("--cell-w"));
  return { row: row + 1, column: Math.round((box.left - rows[row].left) / width) + 1 };
});

test("the cursor: at a typed answer it stands in the cell the next character goes to, and moves on with each", async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "kavrin");
  await game.start();
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  await game.press("n");
  await game.waitForText(" What Is Your Name  ");
  await game.waitForTextEntry();
  assert.deepEqual(await cursorCell(game.page), { row: 5, column: 39 });
  await game.type("Ann");
  await game.expectAt(5, 39, "Ann");
  assert.deepEqual(await cursorCell(game.page), { row: 5, column: 42 });
  await context.close();
});

// The renderer processes of the browser this test started: its
// descendants run with --type=renderer.
function rendererPids() {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "latin1");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* gone */ }
  }
  const found = [];
  const walk = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        if (fs.readFileSync(`/proc/${child}/cmdline`, "latin1").includes("--type=renderer")) found.push(child);
      } catch { /* gone */ }
      walk(child);
    }
  };
  walk(process.pid);
  return found;
}

function cpuTicks(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "latin1");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      total += Number(fields[11]) + Number(fields[12]);  // utime + stime
    } catch { /* gone */ }
  }
  return total;
}

test("idle: a program waiting for a key keeps the main thread under 0.5 % busy and the renderer under 3 % of a core, its cursor and cells still blinking", async () => {
  // A browser of its own, so that its renderers are this page's alone.
  const others = new Set(rendererPids());
  const own = await launch();
  const context = await own.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  await game.waitForText(" Choose Your Club.");
  const waitingSince = Date.now();
  await sleep(500);
  const cdp = await context.newCDPSession(game.page);
  await cdp.send("Performance.enable");
  const taskSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  const pids = rendererPids().filter((pid) => !others.has(pid));
  assert.ok(pids.length >= 1, "the renderer is found");
  const ticksPerSecond = 100;  // USER_HZ on Linux
  const measure = async (seconds) => {
    const before = await taskSeconds();
    const ticksBefore = cpuTicks(pids);
    const started = Date.now();
    await sleep(seconds * 1000);
    const elapsed = (Date.now() - started) / 1000;
    return {
      elapsed,
      busy: (await taskSeconds() - before) / elapsed,
      renderer: (cpuTicks(pids) - ticksBefore) / ticksPerSecond / elapsed,
    };
  };
  const percent = (v) => `${(v * 100).toFixed(2)} %`;
  const state = () => game.page.evaluate(() => golfTest.audio.state);
  // The first seconds of the wait, the output still running in silence
  // (shown, not asserted: the page lets it run a while).
  const running = await measure(3);
  assert.equal(await state(), "running");
  console.log(`idle, the audio output running: main thread busy ${percent(running.busy)}, ` +
    `renderer processes (${pids.length}) ${percent(running.renderer)} of a core`);
  // After a long silence the page suspends its output itself, and says
  // nothing of a pause.
  await game.page.waitForFunction(() => golfTest.audio.state === "suspended", null, { timeout: 15000 });
  console.log(`the audio output suspended by the page ${((Date.now() - waitingSince) / 1000).toFixed(1)} s into the wait`);
  assert.equal(await game.page.textContent("#status"), "");
  const quiet = await measure(10);
  console.log(`idle over ${quiet.elapsed.toFixed(1)} s, the output at rest: main thread busy ${percent(quiet.busy)}, ` +
    `renderer processes ${percent(quiet.renderer)} of a core`);
  assert.equal(await state(), "suspended");
  assert.ok(quiet.busy < 0.005, `main thread busy ${percent(quiet.busy)}`);
  assert.ok(quiet.renderer < 0.03, `renderer processes ${percent(quiet.renderer)} of a core`);
  // A blinking cell on the screen as well as the cursor.
  await game.page.evaluate(() => {
    const row = document.querySelectorAll("#screen .row")[23];
    GolfCells.fillRow(row, " A".padEnd(80), new Uint8Array(80).fill(0x87));
  });
  // Both blink: the cursor's opacity and the cell's colour each take two
  // values over two seconds.
  const blinks = await game.page.evaluate(() => new Promise((resolve) => {
    const cursor = new Set();
    const cell = new Set();
    const look = () => {
      cursor.add(getComputedStyle(document.querySelector(".cursor")).opacity);
      cell.add(getComputedStyle(document.querySelector("#screen .k")).color);
    };
    const timer = setInterval(look, 50);
    setTimeout(() => { clearInterval(timer); resolve({ cursor: [...cursor], cell: [...cell] }); }, 2000);
  }));
  assert.equal(blinks.cursor.length, 2, JSON.stringify(blinks));
  assert.equal(blinks.cell.length, 2, JSON.stringify(blinks));

  await own.close();
});

// Cancelable keydowns dispatched at the focused screen: the game's listener
// keeps a key from the browser (defaultPrevented) exactly when it takes it.
// (Key events sent through the DevTools protocol never reach the browser's
// own shortcuts in headless Chromium, so this is what can be seen.)
// The named keys pressed alone are the game's when its key table has them,
// the browser's else (Tab moves the focus, F5 reloads, ...): the table,
// read from the page's key policy, splits them.
const namedKeysTried = [
  "Enter", "Backspace", "Escape", "Tab", "Home", "PageDown",
  "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
  ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`),
];
const keyTable = (page) => page.evaluate(() => golfTest.page.keys.namedKeys());
const taken = (table) => [
  ["a", {}], ["Y", { shiftKey: true }], [" ", {}], ["é", {}],
  ...namedKeysTried.filter((key) => table.includes(key)).map((key) => [key, {}]),
  ["@", { ctrlKey: true, altKey: true }],   // AltGr on Windows
  ["\\", { ctrlKey: true, altKey: true }],
];
const leftAlone = (table) => [
  ["r", { ctrlKey: true }], ["R", { ctrlKey: true, shiftKey: true }], ["c", { ctrlKey: true }],
  ["v", { ctrlKey: true }], ["l", { ctrlKey: true }], ["f", { ctrlKey: true }],
  ["I", { ctrlKey: true, shiftKey: true }], ["J", { ctrlKey: true, shiftKey: true }], ["p", { ctrlKey: true }],
  ["d", { ctrlKey: true }], ["u", { ctrlKey: true }], ["s", { ctrlKey: true }],
  ["q", { ctrlKey: true }], ["Tab", { shiftKey: true }],
  ["+", { ctrlKey: true }], ["ArrowLeft", { altKey: true }], ["d", { altKey: true }], ["c", { metaKey: true }],
  // A key of an input method's composition is the composition's: its
  // text comes when the composition ends.
  ["a", { isComposing: true }], ["1", { isComposing: true }],
  ...namedKeysTried.filter((key) => !table.includes(key)).map((key) => [key, {}]),
];

// Dispatches cancelable keydowns at the screen; each one's modifiers, key
// and whether the game's listener kept it from the browser.
const dispatchKeys = (page, keys) => page.evaluate((list) => {
  const screen = document.getElementById("screen");
  screen.focus();
  return list.map(([key, modifiers]) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
    screen.dispatchEvent(event);
    return `${JSON.stringify(modifiers)} ${key}: ${event.defaultPrevented}`;
  });
}, keys);

test("keys: the game keeps from the browser only the keys it takes, AltGr characters reach a typed answer, Tab moves the focus", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  await game.start();
  await game.waitForText(" Please press the number of the sound player program to try");
  const browsers = leftAlone(await keyTable(game.page));
  assert.ok(browsers.some(([key]) => key === "Tab") && browsers.some(([key]) => key === "F5"),
    "Tab and F5 stay the browser's");
  assert.deepEqual(await dispatchKeys(game.page, browsers), browsers.map(([k, m]) => `${JSON.stringify(m)} ${k}: false`));
  // Nothing the browser kept reached the program: it still waits.
  await game.waitForText(" Please press the number of the sound player program to try");
  await context.close();

  const second = await browser.newContext();
  await second.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const typed = await GamePage.open(second, base, "kavrin");
  await typed.start();
  await typed.waitForText(" Would You Like Instructions? <Y/N>");
  await typed.press("n");
  await typed.waitForText(" What Is Your Name  ");
  const sent = await dispatchKeys(typed.page, [["A", { shiftKey: true }], ["@", { ctrlKey: true, altKey: true }], ["\\", { ctrlKey: true, altKey: true }]]);
  assert.deepEqual(sent, ['{"shiftKey":true} A: true', '{"ctrlKey":true,"altKey":true} @: true',
    '{"ctrlKey":true,"altKey":true} \\: true']);
  await typed.waitForText(" What Is Your Name A@\\");
  await second.close();
});

test("keys: each key the programs read is kept from the browser", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  await game.waitForText(" Choose Your Club.");
  const games = taken(await keyTable(game.page));
  assert.ok(games.some(([key]) => key === "Escape") && games.some(([key]) => key === "F1"),
    "Esc and F1 are the game's");
  const results = await dispatchKeys(game.page, games);
  assert.deepEqual(results, games.map(([k, m]) => `${JSON.stringify(m)} ${k}: true`));
  await context.close();
});

test("keys: Tab and Shift-Tab move between the screen and the page's controls, whose Space is their own", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  await game.waitForText(" Choose Your Club.");
  const focused = () => game.page.evaluate(() => document.activeElement.id);
  await game.page.focus("#screen");
  await game.press("Tab");
  assert.equal(await focused(), "show-meter");
  const before = await game.rows();
  await game.press("Space");
  assert.equal(await game.page.isChecked("#show-meter"), true);
  await sleep(300);
  assert.deepEqual(await game.rows(), before, "the Space went to the control, not to the game");
  await game.page.focus("#show-meter");
  await game.press("Shift+Tab");
  assert.equal(await focused(), "screen");
  await context.close();
});
