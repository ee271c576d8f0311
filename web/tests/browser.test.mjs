// The three programs in Debian's headless Chromium, driven by keys from
// their start to a real outcome, their rows read from the page and the swing
// meter's notes checked in the audio the page really rendered.
//
//   node browser.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";
import { startSite, stopSite, GamePage, rendererThreadsMs, builtFile, sleep, siteMeters, siteToneClock } from "./harness.mjs";
import { findNotes, ladderFrom } from "../site/notes.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");

// The meters as the programs play them, from the built site's description.
const swingMeter = (await siteMeters(site)).find((meter) => meter.name === "swing");
const { countMs, pitchOf } = await siteToneClock(site);

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

const expectAt = (game, row, column, text, timeout) => game.expectAt(row, column, text, timeout);

const expectRow = (game, row, text, timeout) => expectAt(game, row, 1, text, timeout);

async function answer(game, key, row, column, text) {
  await game.press(key);
  await expectAt(game, row, column, text);
}

// Stops a meter that has begun (its cues take about 1.7 s) and waits for
// `done` or `voided`; true when done.
async function stopMeter(game, done, voided) {
  await sleep(2300);
  for (let press = 0; press < 6; ++press) {
    await game.press("Space");
    const end = Date.now() + 6000;
    while (Date.now() < end) {
      if (await done()) return true;
      if (await voided()) return false;
      await sleep(50);
    }
  }
  return done();
}

async function ended(game) {
  await game.page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
  return game.page.textContent("#overlay-text");
}

// The swing meter's ladder in the rendered audio: from its lowest note up,
// each note at its pitch, sounding as long as the meter's note, the next one
// a note and its gap after it.
function expectSwingLadder(recording) {
  const notes = findNotes(recording);
  const ladder = ladderFrom(notes, swingMeter.lowest, pitchOf);
  assert.ok(ladder.length >= 8,
    `at least 8 rising meter notes from note ${swingMeter.lowest} in the audio; found ${ladder.length} of ${notes.length} notes: ` +
    JSON.stringify(notes.slice(0, 12).map((n) => [Math.round(n.frequency), n.lengthMs.toFixed(2)])));
  const { sound, gap } = swingMeter;
  // The last note found may be cut by the end of the recording.
  for (const [i, n] of ladder.slice(0, -1).entries()) {
    const want = pitchOf(n.note);
    assert.ok(Math.abs(n.frequency - want) / want < 0.01,
      `note ${n.note}: ${n.frequency.toFixed(1)} Hz, should be ${want}`);
    assert.ok(Math.abs(n.lengthMs - sound * countMs) < 0.5,
      `note ${n.note} sounds ${n.lengthMs.toFixed(3)} ms, should be ${(sound * countMs).toFixed(3)}`);
    if (i + 1 < ladder.length) {
      const step = ladder[i + 1].startMs - n.startMs;
      assert.ok(Math.abs(step - (sound + gap) * countMs) < 0.5,
        `note ${n.note} to the next: ${step.toFixed(3)} ms, should be ${((sound + gap) * countMs).toFixed(3)}`);
    }
  }
  return ladder;
}

test("kavrin: the first start, the set-up, a drive and its report, the shell notice, F10 and the farewell", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  await expectOverlay(game, "press a key or click to start");
  // The start screen's words and the help describe the screen once the
  // program is ready; while it runs the screen has no description.
  await game.page.waitForFunction(() => document.getElementById("screen").hasAttribute("aria-describedby"),
    null, { timeout: 20000 }).catch(() => {});
  assert.equal(await describedAs(game), "overlay-text reader-help");
  await game.start();
  assert.equal(await describedAs(game), null);

  // No kavrin.cfg yet: the choice of sound player, heard through the page.
  await expectRow(game, 8, " Please press the number of the sound player program to try");
  await expectRow(game, 10, " 1 = wplay");
  await answer(game, "1", 15, 1, " Press y to use this sound player");
  await answer(game, "y", 25, 5, " Press any key");
  assert.equal(await game.readFile("kavrin.cfg"), "wplay /q\r\n");
  // The page served with the game, shown as it stands from row 5.
  const page = fs.readFileSync(path.join(site, builtFile(site, "kavrin.txt")), "latin1").split("\r\n");
  if (page[page.length - 1] === "") page.pop();
  for (const [i, line] of page.entries()) {
    assert.equal((await game.row(5 + i)).trimEnd(), line.trimEnd(), `row ${5 + i}`);
  }

  await answer(game, "x", 10, 22, " Would You Like Instructions? <Y/N>");
  assert.equal(await game.row(1), `┌${"─".repeat(78)}┐`);
  await answer(game, "n", 5, 20, " What Is Your Name  ");
  await game.type("Ann");
  await answer(game, "Enter", 7, 19, " What Is Your Handicap  Ann    ? ");
  await game.type("10");
  await answer(game, "Enter", 14, 29, " Pick One of the above:");
  await answer(game, "3", 10, 25, " Please Pick A Course To Play ");
  await answer(game, "1", 2, 1, "║    You Are At No. 1 Tee  ║");
  assert.equal((await game.row(3)).slice(0, 28), "║     Distance 501 Yards   ║");
  await expectAt(game, 14, 4, " Choose Your Club.");

  // The drive, its meter recorded as rendered.
  let struck = false;
  let recording;
  for (let attempt = 0; attempt < 4 && !struck; ++attempt) {
    await expectAt(game, 14, 4, " Choose Your Club.");
    await answer(game, "1", 16, 2, " Choose I For Iron Or W For Wood");
    await game.record(true);
    await game.press("w");
    struck = await stopMeter(game,
      async () => (await game.row(2)).startsWith(" Shot Went"),
      async () => (await game.row(14)).slice(3).startsWith(" Choose Your Club.") &&
                  !(await game.row(14)).includes("1 WOOD"));
    await game.record(false);
    recording = await game.recording();
  }
  assert.ok(struck, "the ball was struck");
  expectSwingLadder(recording);
  await expectRow(game, 3, " It's");
  await expectRow(game, 4, " And Is");
  await expectAt(game, 14, 4, " Choose Your Club.");

  // The shell of the exit menu: a notice where its output would be.
  await answer(game, "Escape", 25, 1, " Press y to exit game s to shell to dos or r to return to game");
  await answer(game, "s", 3, 1, " There is no command shell in this browser version.");
  assert.equal((await game.row(1)).trimEnd(), " O K shelling to dos");
  // Only Enter returns; the game then plays its four return notes.
  await game.page.evaluate(() => golfTest.logSounds(true));
  await game.press("x");
  await sleep(400);
  const tones = () => game.page.evaluate(() => golfTest.sounds().filter((s) => s.t === "tone"));
  assert.deepEqual((await tones()).length, 0);
  // Enter: back as after the shell's exit; its notice stays on the screen
  // and the club prompt waits again.
  await game.record(true);
  await game.press("Enter");
  await game.page.waitForFunction(() => golfTest.sounds().filter((s) => s.t === "tone").length >= 4,
    null, { timeout: 5000 });
  assert.deepEqual((await tones()).map((t) => t.frequency), [333, 444, 555, 666]);
  await sleep(700);
  await game.record(false);
  // Back to back, each tone replaced by the next: one unbroken sound of
  // four tones of 66 counts, at their four pitches.
  const returnNotes = findNotes(await game.recording());
  assert.equal(returnNotes.length, 1, JSON.stringify(returnNotes));
  assert.ok(Math.abs(returnNotes[0].lengthMs - 4 * 66 * countMs) < 0.5, `${returnNotes[0].lengthMs} ms`);
  assert.ok(returnNotes[0].steadiness > 0.7, `the sound dips to ${returnNotes[0].steadiness} of its peak`);
  assert.equal((await game.row(25)).trim(), "");
  await expectRow(game, 3, " There is no command shell in this browser version.");
  assert.equal((await game.row(1)).trimEnd(), " O K shelling to dos");

  // F10, y: the farewell, and the page says the program has ended.
  await answer(game, "F10", 25, 20, " Do You Wish To Leave This Game? <Y/N>");
  await game.press("y");
  assert.match(await ended(game), /kavrin has ended/);
  assert.equal(await describedAs(game), "overlay-text reader-help");

  // A reload keeps the choice of player: straight to the title.
  await game.page.reload();
  await game.start();
  await expectAt(game, 10, 22, " Would You Like Instructions? <Y/N>");
  assert.equal(await game.readFile("kavrin.cfg"), "wplay /q\r\n");
  // The store folds names to lower case, as the programs' own file
  // system did: the same file, in whatever case it is asked for.
  assert.equal(await game.readFile("KAVRIN.CFG"), "wplay /q\r\n");
  assert.equal(await game.readFile("Kavrin.Cfg"), "wplay /q\r\n");
  await context.close();
});

// What describes the screen to a screen reader: the ids it is described by.
const describedAs = (game) => game.page.getAttribute("#screen", "aria-describedby");

async function expectOverlay(game, text) {
  assert.equal(await game.page.textContent("#overlay-text"), text);
}

test("kavrin: a page whose last line runs over five rows scrolls the whole screen, row 1 too", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  // Twenty short lines, then one of 390 characters written at row 25: four
  // wraps and its line end scroll the screen up five rows.
  const long = Array.from({ length: 390 }, (_, i) => "ABCDEFGHIJ"[Math.floor(i / 80)]).join("");
  const lines = [...Array.from({ length: 20 }, (_, i) => `line ${i + 1}`), long];
  await game.page.evaluate((text) => localStorage.setItem("kavrin:kavrin.txt", text),
    lines.map((line) => `${line}\r\n`).join(""));
  await game.start();
  await answer(game, "1", 15, 1, " Press y to use this sound player");
  await answer(game, "y", 25, 5, " Press any key");
  const rows = (await game.rows()).map((row) => row.trimEnd());
  const expected = [
    ...Array.from({ length: 19 }, (_, i) => `line ${i + 2}`),
    ..."ABCD".split("").map((letter) => letter.repeat(80)),
    "E".repeat(70),
    "     Press any key",
  ];
  assert.deepEqual(rows, expected);
  await context.close();
});

test("tolvek: a ball placed two feet away is putted until it drops", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "tolvek");
  await game.start();
  await expectRow(game, 12, " 3 = nusound");
  await answer(game, "2", 15, 1, " Press y to use this sound player");
  await answer(game, "y", 4, 1, " or enter 0 for a random placement");
  assert.equal(await game.readFile("kavrin.cfg"), "plany\r\n");
  await game.waitForTextEntry();
  await game.type("2");
  await answer(game, "Enter", 3, 1, " You're On The Green 2 feet From The Pin ");
  assert.equal((await game.row(23)).slice(0, 78), `${"░".repeat(39)} ${"░".repeat(38)}`);

  let sank = false;
  for (let putts = 0; putts < 6 && !sank; ++putts) {
    await expectRow(game, 4, ` Strokes ${putts} `);
    await game.press("Space");
    sank = await stopMeter(game,
      async () => (await game.row(5)).startsWith(" You sank the putt in"),
      async () => (await game.row(4)).startsWith(` Strokes ${putts + 1} `));
  }
  assert.ok(sank, "the ball dropped");
  await expectRow(game, 7, " Press e to exit or any other key to continue");
  assert.equal((await game.row(23))[39], "☻");
  await game.press("e");
  assert.match(await ended(game), /tolvek has ended/);
  await context.close();
});

test("murzel: a drive with the 1 wood is reported in yards", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    if (!sessionStorage.getItem("seeded")) {
      localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");
      sessionStorage.setItem("seeded", "1");
    }
  });
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  await expectRow(game, 1, `${" ".repeat(22)} murzel`);
  await expectRow(game, 20, " This Is Your Bag Of Clubs: ");
  let struck = false;
  for (let attempt = 0; attempt < 4 && !struck; ++attempt) {
    await expectAt(game, 14, 4, " Choose Your Club.");
    await answer(game, "1", 16, 2, " Choose I For Iron Or W For Wood");
    await game.press("w");
    struck = await stopMeter(game,
      async () => (await game.row(5)).startsWith(" Press e to exit or any other key to continue"),
      async () => (await game.row(14)).slice(3).startsWith(" Choose Your Club.") &&
                  !(await game.row(14)).includes("1 WOOD"));
  }
  assert.ok(struck, "the ball was struck");
  const shot = (await game.row(3)).trimEnd();
  const yards = /^ Your shot went (\d+) yards$/.exec(shot);
  assert.ok(yards, shot);
  assert.ok(Number(yards[1]) <= 311, shot);
  await game.press("e");
  assert.match(await ended(game), /murzel has ended/);

  // Enter starts it again, from its greeting.
  await game.press("Enter");
  await game.page.waitForFunction(() => golfTest.running, null, { timeout: 10000 });
  await expectAt(game, 14, 4, " Choose Your Club.");
  assert.equal(await game.page.isHidden("#overlay"), true);
  await context.close();
});

test("the visible meter: shown beside the screen when asked, each note when it is heard", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  const meterState = () => game.page.evaluate(() => ({
    hidden: document.getElementById("meter").hidden,
    label: document.getElementById("meter-label").textContent,
  }));
  // Off (as it starts): nothing is shown.
  await game.page.evaluate(() => golfTest.meterNote(0, 40, performance.now()));
  assert.equal((await meterState()).hidden, true);

  await game.page.click("#show-meter");
  // The next note far enough ahead that a stalled machine still reads the
  // first before it, and then awaited, not slept for.
  await game.page.evaluate(() => {
    const now = performance.now();
    golfTest.meterNote(0, 30, now);
    golfTest.meterNote(0, 31, now + 1500);
  });
  assert.deepEqual(await meterState(), { hidden: false, label: "30" });
  await game.page.waitForFunction(() => document.getElementById("meter-label").textContent === "31",
    null, { timeout: 10000 });
  assert.equal((await meterState()).hidden, false);
  await game.page.evaluate(() => golfTest.meterStopped());
  assert.equal((await meterState()).hidden, true);
  await context.close();
});

test("the visible meter in play: murzel's swing shown note by note as heard, its samples named", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");
    localStorage.setItem("kavrin-page:meter", "on");
  });
  const game = await GamePage.open(context, base, "murzel");
  // What the program asks to show, and what the page shows when.
  await game.page.evaluate(() => {
    window.asked = [];
    window.shown = [];
    window.samplesNamed = [];
    const side = golfTest.page.side;
    const ask = side.meterNote.bind(side);
    side.meterNote = (ladder, note, audibleAt) => {
      window.asked.push({ ladder, note, audibleAt });
      ask(ladder, note, audibleAt);
    };
    const label = document.getElementById("meter-label");
    new MutationObserver(() => {
      if (!document.getElementById("meter").hidden) {
        window.shown.push({ note: Number(label.textContent), at: performance.now() });
      }
    }).observe(label, { childList: true, characterData: true, subtree: true });
    const sample = document.getElementById("sample");
    new MutationObserver(() => {
      if (sample.textContent) window.samplesNamed.push(sample.textContent);
    }).observe(sample, { childList: true, characterData: true, subtree: true });
  });
  await game.start();
  await expectAt(game, 14, 4, " Choose Your Club.");
  await answer(game, "1", 16, 2, " Choose I For Iron Or W For Wood");
  await game.press("w");
  await game.page.waitForFunction(() => window.shown.length >= 12, null, { timeout: 10000 });
  await game.press("Space");
  await game.page.waitForFunction(() => document.getElementById("meter").hidden, null,
    { timeout: 5000 });

  const { asked, shown, samplesNamed } = await game.page.evaluate(
    () => ({ asked: window.asked, shown: window.shown, samplesNamed: window.samplesNamed }));
  // The swing's ladder from its first note, one note after another.
  assert.ok(asked.length >= 12, JSON.stringify(asked.slice(0, 3)));
  asked.slice(0, 12).forEach((a, i) => {
    assert.equal(a.ladder, 0);
    assert.equal(a.note, swingMeter.lowest + i);
  });
  // Each note is shown in turn, and not before it is heard.
  const firstShown = shown.slice(0, 12).map((s) => s.note);
  assert.deepEqual(firstShown, asked.slice(0, 12).map((a) => a.note));
  for (const s of shown) {
    const a = asked.find((x) => x.note === s.note);
    assert.ok(s.at >= a.audibleAt - 1, `note ${s.note} shown at ${s.at}, heard at ${a.audibleAt}`);
  }
  // The samples played (the greeting's among them) were named beside the
  // screen, each by a name the site serves.
  const served = Object.keys((await (await fetch(`${base}/${builtFile(site, "samples/index.json")}`)).json()).samples);
  assert.ok(samplesNamed.length >= 2, JSON.stringify(samplesNamed));
  for (const t of samplesNamed) {
    assert.ok(t.startsWith("\u266a ") && served.includes(t.slice(2)), JSON.stringify(samplesNamed));
  }
  await context.close();
});

// tolvek with the ball 39 feet away, its putt meter just begun.
async function startLongPutt() {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");
    // `act(sound)` once the putt meter's note `wanted` is scheduled, the
    // sounds logged from here on: the rest is note 0, each sounding
    // 31-count note the next.
    window.onPuttNote = (wanted, act) => {
      let note = -1;
      golfTest.logSounds(true, (sound) => {
        if (sound.t !== "tone") return;
        if (sound.counts === 37 && sound.frequency === 0) note = 0;
        else if (sound.counts === 31 && note >= 0) ++note;
        if (note === wanted) act(sound);
      });
    };
  });
  const game = await GamePage.open(context, base, "tolvek");
  await game.start();
  await expectAt(game, 4, 1, " or enter 0 for a random placement");
  await game.waitForTextEntry();
  await game.type("39");
  await answer(game, "Enter", 3, 1, " You're On The Green 39 feet From The Pin ");
  await game.press("Space");
  return { context, game };
}

// A key in the middle of putt note 12 as heard, on a page whose main
// thread is free, and on one blocked for `blockedMs` around the press: the
// key's handler then runs during a later note, and the key's own time
// stamp must decide.
for (const blockedMs of [0, 150]) {
  const title = blockedMs === 0 ? "" : `, with the page's main thread blocked ${blockedMs} ms around the press`;
  test(`the heard note is taken: a key in the middle of a putt note as heard stops the putt on that note${title}`, async () => {
    const { context, game } = await startLongPutt();
    // Each note's audible start, from the frame the program put it on and
    // the output's timestamp (not from what the program was told). The
    // output here is heard some 70 ms after a note is handed over, more than
    // a putt note's 60 ms: the note sounding at the key's arrival would be a
    // later one. The key is aimed at the middle of note 12 as heard (notes
    // 12 and 13 give putts of different lengths: n / 2 feet rounded).
    const aimed = await game.page.evaluate((blocked) => new Promise((resolve, reject) => {
      const noteMs = 35 * 2048 * 1000 / 1193182;
      const note = 12;
      window.onPuttNote(note, (sound) => {
        golfTest.logSounds(false);
        const heard = golfTest.heardAt(sound.start);
        const aim = heard + noteMs / 2;
        setTimeout(() => {
          while (performance.now() < aim) { /* blocked before the press */ }
          const key = new KeyboardEvent("keydown", { key: " ", code: "Space" });
          while (performance.now() < aim + blocked / 2) { /* and after it */ }
          window.dispatchEvent(key);
          resolve({ note, heard, pressedFor: key.timeStamp - heard, handledFor: performance.now() - heard });
        }, aim - blocked / 2 - performance.now());
      });
      setTimeout(() => reject(new Error("the putt meter's note 12 was never played")), 15000);
    }), blockedMs);
    // Pressed within the note as heard (a timer may fire a little late);
    // handled, when blocked, after it had ended.
    assert.ok(aimed.pressedFor > 0 && aimed.pressedFor < 55, JSON.stringify(aimed));
    if (blockedMs > 0) assert.ok(aimed.handledFor > 35 * countMs, JSON.stringify(aimed));
    await expectRow(game, 7, ` putt went ${String(aimed.note / 2).padStart(2)} feet`);
    await context.close();
  });
}

// The sweep stops at the key: a key early in putt note 12 as heard stops
// the putt there, and in the audio really rendered that note sounds to its
// end and no note of the meter follows it, on an idle page and on one whose
// main thread is busy 8 ms of every 20 (the key's handler then runs late).
// The notes already handed to the renderer after the taken one are told
// (the program schedules some 50 ms ahead: they used to be heard).
for (const busy of [false, true]) {
  const title = busy ? ", with the page's main thread busy 8 ms of every 20" : "";
  test(`the sweep stops at the key: the taken putt note sounds whole and no meter note after it is rendered${title}`, async () => {
    const { context, game } = await startLongPutt();
    await game.record(true);
    const aimed = await game.page.evaluate((loaded) => new Promise((resolve, reject) => {
      if (loaded) {
        window.load = setInterval(() => {
          const end = performance.now() + 8;
          while (performance.now() < end) { /* busy */ }
        }, 20);
      }
      const note = 12;
      window.onPuttNote(note, (sound) => {
        const heard = golfTest.heardAt(sound.start);
        // Pressed 3 ms into the note as heard (a timer set early, which the
        // load may delay, then the wait to the instant); its handler runs
        // 5 ms later where the thread is busy.
        const aim = heard + 3;
        setTimeout(() => {
          while (performance.now() < aim) { /* to the instant */ }
          const key = new KeyboardEvent("keydown", { key: " ", code: "Space" });
          if (loaded) for (const end = performance.now() + 5; performance.now() < end;) { /* late */ }
          window.dispatchEvent(key);
          resolve({ note, taken: sound, pressedFor: key.timeStamp - heard, handledFor: performance.now() - heard });
        }, aim - 25 - performance.now());
      });
      setTimeout(() => reject(new Error("the putt meter's note 12 was never played")), 15000);
    }), busy);
    await expectRow(game, 7, ` putt went ${String(aimed.note / 2).padStart(2)} feet`);
    await sleep(300);
    await game.record(false);
    const log = await game.page.evaluate(() => {
      clearInterval(window.load);
      return golfTest.logSounds(false);
    });
    const { rate, frames } = await game.page.evaluate(() => ({
      rate: golfTest.audio.sampleRate, frames: window.recorded.map((b) => b.frame),
    }));
    const { samples } = await game.recording();
    const at = (frame) => frame - frames[0];
    const rms = (from, to) => {
      let sum = 0;
      for (let i = at(from); i < at(to); ++i) sum += samples[i] * samples[i];
      return Math.sqrt(sum / Math.max(1, at(to) - at(from)));
    };
    assert.ok(aimed.pressedFor > 0 && aimed.pressedFor < 10, JSON.stringify(aimed));
    const taken = aimed.taken;
    assert.ok(at(taken.start) > 0, "the taken note is in the recording");
    // Whole: the square wave's level from its first frame to its last.
    assert.ok(Math.abs(rms(taken.start, taken.end) - 0.12) < 0.005, `the taken note's level ${rms(taken.start, taken.end)}`);
    // The meter's notes sent after it, and what of them was rendered.
    const after = log.filter((s) => s.t === "tone" && s.heard !== undefined && s.heard > taken.heard);
    let renderedMs = 0;
    for (const tone of after) {
      for (let f = tone.start; f < tone.end && at(f) < samples.length; ++f) {
        if (Math.abs(samples[at(f)]) > 0.01) renderedMs += 1000 / rate;
      }
    }
    console.log(`# ${busy ? "busy" : "idle"}: key ${aimed.pressedFor.toFixed(1)} ms into note ${aimed.note} as heard, ` +
      `handled ${aimed.handledFor.toFixed(1)} ms in; ${after.length} meter notes had been sent after it, ` +
      `${renderedMs.toFixed(1)} ms of them rendered`);
    assert.ok(after.length >= 1, "the program had sent the next note ahead");
    assert.equal(renderedMs, 0);
    // Nothing of the meter after the taken note's end until the stroke's
    // sample: the rendering there is silent.
    const stroke = log.find((s) => s.t === "sample" && s.name === "hitputt");
    assert.ok(stroke && stroke.start >= taken.end, JSON.stringify(log.slice(-6)));
    assert.ok(rms(taken.end, stroke.start) < 1e-4, `after the taken note: ${rms(taken.end, stroke.start)}`);
    await context.close();
  });
}

test("a stall: the sound suspended during the putt meter is paused on the page, and the key's sounds start on time", async () => {
  const { context, game } = await startLongPutt();
  // The cues and the first notes of the meter, then the audio thread stops
  // for three seconds while the meter goes on.
  await sleep(2500);
  await game.page.evaluate(() => golfTest.audio.suspend());
  const status = () => game.page.textContent("#status");
  assert.match(await status(), /^Sound paused/);
  assert.equal(await game.page.getAttribute("#status", "aria-live"), "polite");
  // Beside the screen, or below it on a narrow window.
  const place = () => game.page.evaluate(() => {
    const screen = document.getElementById("screen").getBoundingClientRect();
    const line = document.getElementById("status").getBoundingClientRect();
    return { beside: line.left >= screen.right, below: line.top >= screen.bottom };
  });
  for (const { width, height, where } of [
    { width: 700, height: 900, where: { beside: false, below: true } },
    { width: 1280, height: 720, where: { beside: true, below: false } },
  ]) {
    await game.page.setViewportSize({ width, height });
    assert.deepEqual(await place(), where, `${width}x${height}`);
  }
  await sleep(3000);
  await game.page.evaluate(() => golfTest.logSounds(true));
  const keyAt = await game.page.evaluate(() => performance.now());
  await game.press("Space");
  // The key stops the putt: its stroke is heard at once, and the report
  // follows the roll as on a page that never stalled.
  await expectAt(game, 7, 1, " putt went", 8000);
  const reportAt = await game.page.evaluate(() => performance.now());
  const { log, running, rate } = await game.page.evaluate(() => ({
    log: golfTest.sounds(), running: golfTest.audio.state, rate: golfTest.audio.sampleRate,
  }));
  assert.equal(running, "running");
  assert.equal(await status(), "");
  const stroke = log.find((s) => s.t === "sample" && s.name === "hitputt");
  assert.ok(stroke, JSON.stringify(log.slice(0, 4)));
  assert.ok(stroke.arrivedMs - keyAt < 500, `the stroke was played ${stroke.arrivedMs - keyAt} ms after the key`);
  for (const sound of log) {
    const ahead = (sound.start - sound.at) / rate;
    assert.ok(ahead < 0.09,
      `${sound.t} ${sound.name || sound.frequency} scheduled ${ahead.toFixed(3)} s ahead of the audio clock`);
  }
  assert.ok(reportAt - keyAt < 5000, `the report came ${reportAt - keyAt} ms after the key`);
  await context.close();
});

test("keys: the PC keys the game reads, and the browser's own left alone", async () => {
  const context = await browser.newContext();
  const game = await GamePage.open(context, base, "kavrin");
  await game.start();
  const mapped = await game.page.evaluate(() => {
    const map = (key, modifiers = 0) => golfTest.keyTaken(key, modifiers);
    return {
      a: map("a"), eAcute: map("é"), euro: map("€"), dead: map("Dead"), f1: map("F1"),
      f10: map("F10"), f11: map("F11"), ctrlA: map("a", 2), ctrlW: map("w", 2),
      arrow: map("ArrowLeft"), shift: map("Shift"), altX: map("x", 4),
    };
  });
  assert.deepEqual(mapped, {
    a: 1, eAcute: 1, euro: 0, dead: 0, f1: 1, f10: 1, f11: 0, ctrlA: 0, ctrlW: 0,
    arrow: 1, shift: 0, altX: 0,
  });
  await context.close();
});

test("idle: a program waiting for a key runs no script, and a gamepad's button A stops the meter", async () => {
  const context = await browser.newContext();
  // A pad whose button A the test presses, after a device with no buttons
  // at all (pedals, say), which the page passes by.
  await context.addInitScript(() => {
    localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");
    const pedals = { id: "test pedals", index: 0, connected: true, buttons: [], axes: [0, 0] };
    const pad = { id: "test pad", index: 1, connected: true, buttons: [{ pressed: false, value: 0 }], axes: [] };
    window.testPad = pad;
    navigator.getGamepads = () => (window.padConnected ? [pedals, pad] : []);
  });
  const game = await GamePage.open(context, base, "murzel");
  await game.start();
  await expectAt(game, 14, 4, " Choose Your Club.");
  await sleep(500);

  // At the key wait: no script in a second (the cursor blinks in CSS).
  const cdp = await context.newCDPSession(game.page);
  await cdp.send("Performance.enable");
  const scriptSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "ScriptDuration").value;
  const before = await scriptSeconds();
  const threadsBefore = await rendererThreadsMs(browser);
  await sleep(1000);
  const idleMs = (await scriptSeconds() - before) * 1000;
  const threadsAfter = await rendererThreadsMs(browser);
  assert.ok(idleMs < 5, `${idleMs.toFixed(2)} ms of script in one idle second`);
  // The program's worker sleeps in its key wait; the audio thread renders
  // silence (most of its time is the browser's own graph and the
  // recorder), the note renderer doing nothing when nothing is scheduled.
  const used = (name) => Object.keys(threadsAfter).filter((n) => n.startsWith(name))
    .reduce((sum, n) => sum + threadsAfter[n] - (threadsBefore[n] || 0), 0);
  assert.ok("DedicatedWorker" in threadsAfter, Object.keys(threadsAfter).join(", "));
  assert.ok(used("DedicatedWorker") < 5, `the worker used ${used("DedicatedWorker").toFixed(2)} ms in one idle second`);
  assert.ok(used("Realtime AudioW") < 80, `the audio worklet's thread used ${used("Realtime AudioW").toFixed(2)} ms in one idle second`);

  // The pad is looked at once a frame while it is connected.
  await game.page.evaluate(() => {
    window.padConnected = true;
    window.dispatchEvent(new Event("gamepadconnected"));
  });
  await answer(game, "1", 16, 2, " Choose I For Iron Or W For Wood");
  let struck = false;
  for (let attempt = 0; attempt < 4 && !struck; ++attempt) {
    if (attempt > 0) {
      await expectAt(game, 14, 4, " Choose Your Club.");
      await answer(game, "1", 16, 2, " Choose I For Iron Or W For Wood");
    }
    await game.press("w");
    await sleep(2300);
    await game.page.evaluate(() => { window.testPad.buttons[0] = { pressed: true, value: 1 }; });
    await sleep(100);
    await game.page.evaluate(() => { window.testPad.buttons[0] = { pressed: false, value: 0 }; });
    const end = Date.now() + 8000;
    while (Date.now() < end && !struck) {
      struck = (await game.row(5)).startsWith(" Press e to exit or any other key to continue");
      if (!struck && (await game.row(14)).slice(3).startsWith(" Choose Your Club.") &&
          !(await game.row(14)).includes("1 WOOD")) break;
      await sleep(50);
    }
  }
  assert.ok(struck, "the button stopped the meter and the ball was struck");
  assert.match(await game.row(3), /^ Your shot went \d+ yards/);
  await context.close();
});

test("two tabs: the player chosen in tolvek serves murzel in the other tab", async () => {
  const context = await browser.newContext();
  const practice = await GamePage.open(context, base, "tolvek");
  const range = await GamePage.open(context, base, "murzel");
  // The player looks at one tab at a time.
  await practice.page.bringToFront();
  await practice.start();
  await expectRow(practice, 12, " 3 = nusound");
  await answer(practice, "3", 15, 1, " Press y to use this sound player");
  await answer(practice, "y", 4, 1, " or enter 0 for a random placement");
  // The range starts after the choice: it finds it and asks nothing.
  await range.page.bringToFront();
  await range.start();
  await expectAt(range, 14, 4, " Choose Your Club.");
  assert.equal((await range.row(8)).trim(), "");
  assert.equal(await range.readFile("kavrin.cfg"), "nusound /v:10\r\n");
  await context.close();
});

test("the files an earlier version kept in localStorage move to the program's storage once, whole", async () => {
  const context = await browser.newContext();
  // As the earlier version wrote them: one key per file, the bytes as a
  // string of char codes 0..255 (a name with an e-acute in CP437: 130).
  const records = ["71", "Jos\x82", "01-02-1990", "68", "Ann", "05-06-1991", "80", "Bo", "07-08-1992"]
    .map((line) => `${line}\r\n`).join("");
  await context.addInitScript((sav) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    localStorage.setItem("kavrin:kavrin.cfg", "plany\r\n");
    localStorage.setItem("kavrin:kavrin.sav", sav);
    localStorage.setItem("kavrin-page:meter", "off");
  }, records);
  const game = await GamePage.open(context, base, "kavrin");
  await game.start();
  // The player's choice came along: no question about the sound player.
  await expectAt(game, 10, 22, " Would You Like Instructions? <Y/N>");
  assert.equal(await game.readFile("kavrin.cfg"), "plany\r\n");
  assert.equal(await game.readFile("kavrin.sav"), records);
  // Once the copies read back the same the old keys go; the page's own
  // setting is not a file and stays.
  await game.page.waitForFunction(() => localStorage.getItem("kavrin:kavrin.sav") === null, null,
    { timeout: 5000 });
  assert.deepEqual(await game.page.evaluate(() => Object.keys(localStorage).sort()), ["kavrin-page:meter"]);
  // A later start finds them where they now are.
  await game.page.reload();
  await game.start();
  await expectAt(game, 10, 22, " Would You Like Instructions? <Y/N>");
  assert.equal(await game.readFile("kavrin.sav"), records);
  await context.close();
});

test("an insecure origin: the page says sound needs HTTPS, offers the meter, and the program runs silently", async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  // A name of this machine that is not localhost: plain http is insecure.
  await page.goto(`${base.replace("127.0.0.1", "golf.test")}/play.html?program=murzel`);
  const game = new GamePage(page);
  assert.equal(await page.evaluate(() => window.isSecureContext), false);
  assert.match(await page.textContent("#overlay-text"), /^Sound needs HTTPS \(or localhost\); here the programs run silently/);
  await page.click("#offer-meter");
  assert.equal(await page.isChecked("#show-meter"), true);
  await game.start();
  assert.equal(await page.evaluate(() => golfTest.audio), null);
  assert.equal(await page.textContent("#status"), "Silent: sound needs HTTPS (or localhost).");
  await expectAt(game, 14, 4, " Choose Your Club.");
  await answer(game, "1", 16, 2, " Choose I For Iron Or W For Wood");
  await game.press("w");
  // The meter keeps its timing without sound, and is seen.
  await page.waitForFunction(() => !document.getElementById("meter").hidden &&
    Number(document.getElementById("meter-label").textContent) >= 30, null, { timeout: 8000 });
  await game.press("Space");
  await page.waitForFunction(() => golfTest.rowText(3).startsWith(" Your shot went") ||
    golfTest.rowText(14).slice(3).startsWith(" Choose Your Club."), null, { timeout: 10000 });
  await context.close();
});

// The note renderer alone, in an offline context that renders at once:
// the tones as the program's worker sends them, each a span of frames.
// Two back to back (the second starting on the frame the first ends)
// sound as one run of the square wave, with no silent frame where they
// meet; before the first and after the second the output is silent.
test("the note renderer joins back-to-back tones with no silent frame between them", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  await page.goto(`${base}/play.html?program=kavrin`);
  const tones = [{ frequency: 440, start: 1000, end: 1601 }, { frequency: 659, start: 1601, end: 2203 }];
  const rendered = await page.evaluate(async ({ worklet, tones }) => {
    const ctx = new OfflineAudioContext(1, 3072, 48000);
    await ctx.audioWorklet.addModule(worklet);
    const node = new AudioWorkletNode(ctx, "golf-notes", {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: { tags: GolfTag },
    });
    node.connect(ctx.destination);
    const channel = new MessageChannel();
    node.port.postMessage(GolfMessage.program({ port: channel.port1 }), [channel.port1]);
    // Sent while the rendering waits at its second block, and given time
    // to arrive on the audio thread before it goes on.
    ctx.suspend(256 / 48000).then(async () => {
      for (const tone of tones) channel.port2.postMessage(GolfMessage.tone(tone));
      await new Promise((resolve) => setTimeout(resolve, 200));
      ctx.resume();
    });
    return Array.from((await ctx.startRendering()).getChannelData(0));
  }, { worklet: builtFile(site, "notes-worklet.js"), tones });
  const silent = (from, to) => rendered.slice(from, to).filter((v) => v !== 0).length;
  assert.equal(silent(0, tones[0].start), 0, "sound before the first tone");
  assert.equal(silent(tones[1].end, rendered.length), 0, "sound after the second tone");
  const gaps = [];
  for (let frame = tones[0].start; frame < tones[1].end; ++frame) if (rendered[frame] === 0) gaps.push(frame);
  assert.deepEqual(gaps, [], "silent frames within the two tones");
  await context.close();
});

// The worker's scheduler alone, on a clock of the test's own: the program's
// times become frames by one offset per run of sounds. While a run goes on
// it keeps its offset, so that a new mapping (the output's delay moved a
// little) neither shortens nor moves a note; the next run, after a gap,
// takes its offset from the mapping then.
test("a run of sounds keeps one offset to the audio clock, and the next run takes a fresh one", () => {
  const context = vm.createContext({ performance: { now: () => clock.ms, timeOrigin: 0 }, setTimeout, clearTimeout });
  const clock = { ms: 1000 };
  for (const script of [path.join(site, builtFile(site, "protocol.js")), new URL("../site/sound-schedule.js", import.meta.url)]) {
    vm.runInContext(fs.readFileSync(script, "utf8"), context);
  }
  const schedule = vm.runInContext("new SoundSchedule(() => {})", context);
  const notes = [];
  const rate = 48000;
  schedule.attach({ postMessage: (message) => notes.push(message) }, rate, {});
  // What is heard lags what is rendered by `delayFrames`.
  const mapped = (renderFrame, delayFrames) =>
    schedule.mapped({ pageMs: clock.ms, renderFrame, outputFrame: renderFrame - delayFrames });
  mapped(48000, 480);
  schedule.soundState(true);
  // The frame a time maps to with a given offset, as the scheduler puts it.
  const frame = (ms, offset) => Math.round((ms / 1000 + 0.05) * rate + offset);

  schedule.tone(440, 1000, 1100, 16);
  clock.ms = 1100;
  mapped(52800, 240);  // the delay now 5 ms, not 10
  schedule.tone(494, 1100, 1200, 16);
  clock.ms = 2000;     // well after the run's end
  mapped(96000, 240);
  schedule.tone(523, 2000, 2100, 16);

  assert.deepEqual(notes.map(({ start, end }) => [start, end]), [
    [frame(1000, -480), frame(1100, -480)],
    [frame(1100, -480), frame(1200, -480)],  // the run's offset, back to back
    [frame(2000, -240), frame(2100, -240)],  // the fresh one
  ]);
});
