// The site as a static web host serves it: from a sub-path, under a strict
// Content-Security-Policy, kept by its service worker for offline play,
// installable, packed by ./package web with only what the pages load, and
// saying what is missing where it cannot run.
//
//   node site.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, GamePage, waitForAsync, offlineCopyKept, sleep } from "./harness.mjs";
import { findNotes } from "../site/notes.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

let browser;
test.before(async () => { browser = await launch(); });
test.after(async () => { if (browser) await browser.close(); });

// No inline script, no script from elsewhere; the module is compiled from
// the site's own file, which a policy allows with 'wasm-unsafe-eval'.
const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
  "style-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'";
const landingPolicy = "default-src 'self'; script-src 'self'; style-src 'self'; object-src 'none'";

async function violations(page) {
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation",
      (event) => window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
}

test("under /games/golf/ with a strict policy: the landing page's sound test and a program both run, nothing blocked, nothing asked for outside the sub-path", async () => {
  const asked = [];
  const landing = await serve(site, { prefix: "/games/golf", headers: { "Content-Security-Policy": landingPolicy }, log: (p) => asked.push(p) });
  const context = await browser.newContext();
  const page = await context.newPage();
  await violations(page);
  await page.goto(`${landing.base}/`);
  await page.click("#test-sound");
  await page.waitForFunction(() => document.getElementById("test-result").textContent !== "");
  assert.match(await page.textContent("#test-result"), /seven rising notes/);
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  // The programs' links lead into the sub-path.
  const links = await page.$$eval(".programs a", (as) => as.map((a) => new URL(a.href).pathname));
  assert.deepEqual(links, ["/games/golf/play.html", "/games/golf/play.html", "/games/golf/play.html"]);
  await context.close();
  landing.server.close();

  const played = await serve(site, { prefix: "/games/golf", headers: { "Content-Security-Policy": policy }, log: (p) => asked.push(p) });
  const second = await browser.newContext();
  await second.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(second, played.base, "tolvek");
  await violations(game.page);
  await game.page.reload();
  await game.start();
  await game.waitForText(" or enter 0 for a random placement");
  assert.deepEqual(await game.page.evaluate(() => window.violations), []);
  await second.close();
  played.server.close();
  const outside = asked.filter((p) => !p.startsWith("/games/golf/"));
  assert.deepEqual(outside, []);
});

// The landing page's sound test, rendered by an offline context that
// stands in for the one it makes: a rising run of seven notes, from the
// swing meter's lowest to its highest, each 0.1 s long and 0.12 s after
// the one before.
test("the landing page's sound test plays its seven rising notes", async (t) => {
  const { server, base } = await serve(site);
  // (Closed however the test ends: a server left open keeps the suite.)
  t.after(() => server.close());
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.AudioContext = class extends OfflineAudioContext {
      constructor() {
        super(1, 48000, 48000);
        window.soundTest = this;
      }

      resume() { return Promise.resolve(); }

      close() { return Promise.resolve(); }
    };
  });
  const page = await context.newPage();
  await page.goto(`${base}/`);
  await page.click("#test-sound");
  await page.waitForFunction(() => document.getElementById("test-result").textContent !== "");
  assert.match(await page.textContent("#test-result"), /seven rising notes/);
  const samples = await page.evaluate(async () => Array.from((await window.soundTest.startRendering()).getChannelData(0)));
  const notes = findNotes({ rate: 48000, samples: Float32Array.from(samples) });
  const pitches = [262, 330, 392, 523, 659, 784, 1047];
  assert.equal(notes.length, pitches.length, JSON.stringify(notes));
  notes.forEach((note, i) => {
    assert.ok(Math.abs(note.frequency - pitches[i]) / pitches[i] < 0.02, `note ${i}: ${JSON.stringify(note)}`);
    assert.ok(Math.abs(note.lengthMs - 100) < 2, `note ${i}: ${JSON.stringify(note)}`);
    assert.ok(Math.abs(note.startMs - (50 + 120 * i)) < 2, `note ${i}: ${JSON.stringify(note)}`);
  });
  await context.close();
});

test("offline after one visit: the service worker keeps the site by version, a reload and a restart play without the network", async () => {
  const { server, base } = await serve(site);
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "kavrin");
  // The first visit: the worker installs and takes the page.
  await waitForAsync(game.page, offlineCopyKept, null);
  const cacheNames = await game.page.evaluate(() => caches.keys());
  const version = /const version = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(site, "sw.js"), "latin1"))[1];
  assert.deepEqual(cacheNames, [`kavrin-${version}`]);

  await game.page.waitForTimeout(2000);
  // Offline: the server is gone (the DevTools' offline switch does not
  // reach a service worker's fetches).
  server.close();
  server.closeAllConnections();
  // (A reload from the DevTools protocol passes the service worker by.)
  await game.page.goto(`${base}/play.html?program=kavrin`);
  await game.start({ recorder: false });
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  // It ends and starts again, still offline.
  await game.press("Escape");
  await game.waitForText(" Press y to exit game");
  await game.press("y");
  await game.page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
  await game.press("Enter");
  await game.page.waitForFunction(() => golfTest.running, null, { timeout: 20000 });
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  // The landing page too, and it is installable: a manifest with its icons.
  const landing = await context.newPage();
  await landing.goto(`${base}/index.html`);
  // The site's bare address, the directory, is its landing page offline too.
  const bare = await context.newPage();
  await bare.goto(`${base}/`);
  assert.equal(await bare.title(), await landing.title());
  assert.equal(await bare.textContent("h1"), await landing.textContent("h1"));
  await bare.close();
  const manifest = await landing.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const body = await (await fetch(link.href)).json();
    const icons = await Promise.all(body.icons.map(async (icon) => {
      const response = await fetch(new URL(icon.src, link.href));
      return { sizes: icon.sizes, ok: response.ok, type: response.headers.get("content-type") || icon.type };
    }));
    return { display: body.display, name: body.name, start: body.start_url, icons };
  });
  assert.equal(manifest.display, "standalone");
  assert.equal(manifest.name, "kavrin, tolvek and murzel");
  assert.ok(manifest.icons.some((i) => i.sizes === "512x512" && i.ok), JSON.stringify(manifest));
  assert.ok(manifest.icons.some((i) => i.sizes === "192x192" && i.ok), JSON.stringify(manifest));
  await context.close();
});

test("a new version waits while a program runs in any tab, and takes over when the landing page loads", async () => {
  // Two builds of the site: the second differs in one file.
  const second = fs.mkdtempSync("/tmp/golf-site-");
  fs.cpSync(site, second, { recursive: true });
  const sw = fs.readFileSync(path.join(site, "sw.js"), "latin1");
  fs.writeFileSync(path.join(second, "sw.js"), sw.replace(/const version = "([0-9a-f]+)"/, 'const version = "0000000000000002"'));
  let dir = site;
  const { server, base } = await serve(() => dir);
  const context = await browser.newContext();
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  const game = await GamePage.open(context, base, "kavrin");
  await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null,
    null, { timeout: 20000 });
  await game.page.goto(`${base}/play.html?program=kavrin`);
  const activeVersion = (page) => page.evaluate(async () => {
    const names = await caches.keys();
    const registration = await navigator.serviceWorker.getRegistration();
    return { names, waiting: registration.waiting !== null };
  });
  const found = (page) => waitForAsync(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.waiting !== null;
  }, null);

  // A new version that a program's page finds before its program starts
  // waits too: that page lets it in only when a program of its own ends.
  dir = second;
  await game.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await found(game.page);
  await game.page.waitForTimeout(1000);
  assert.equal((await activeVersion(game.page)).waiting, true);
  await game.start();
  await game.waitForText(" Would You Like Instructions? <Y/N>");

  const landing = await context.newPage();
  await landing.goto(`${base}/index.html`);
  await landing.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await found(landing);
  // The program runs: the new version waits.
  await landing.waitForTimeout(1000);
  let state = await activeVersion(landing);
  assert.equal(state.waiting, true, JSON.stringify(state));
  assert.ok(!state.names.includes("kavrin-0000000000000002") || state.names.length === 2, JSON.stringify(state));

  // The program ends; the landing page, loaded again, lets it in.
  await game.press("Escape");
  await game.waitForText(" Press y to exit game");
  await game.press("y");
  await game.page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
  await landing.goto(`${base}/index.html`);
  // It takes over, the old cache goes, and the pages without a running
  // program load again into it.
  let taken = null;
  for (const end = Date.now() + 20000; Date.now() < end && !taken; await landing.waitForTimeout(200)) {
    state = await activeVersion(landing).catch(() => null);  // (it may be loading again)
    if (state && state.names.join() === "kavrin-0000000000000002" && !state.waiting) taken = state;
  }
  assert.ok(taken, JSON.stringify(state));
  await context.close();
  server.close();
  fs.rmSync(second, { recursive: true });
});

test("where it cannot run the overlay says what is missing and shows the page's own address: a sandboxed frame, no Worker, no WebAssembly, a policy that forbids WebAssembly", async () => {
  const cases = [
    { where: "a sandboxed frame", sandboxed: true, says: /cannot run here: in a sandboxed frame the page may not start the Web Worker/ },
    { where: "no Web Workers", init: () => { delete window.Worker; }, says: /cannot run here: this browser has no Web Workers/ },
    { where: "no WebAssembly", init: () => { delete window.WebAssembly; }, says: /cannot run here: this browser has no WebAssembly/ },
    { where: "a policy without 'wasm-unsafe-eval'", headers: { "Content-Security-Policy": "default-src 'self'; script-src 'self'" },
      says: /cannot run here: the site's security policy forbids WebAssembly/ },
  ];
  for (const { where, sandboxed, init, headers, says } of cases) {
    const { server, base } = await serve(site, { headers });
    const context = await browser.newContext();
    try {
      if (init) await context.addInitScript(init);
      const page = await context.newPage();
      const address = `${base}/play.html?program=kavrin`;
      let frame = page.mainFrame();
      if (sandboxed) {
        // As game sites embed pages: scripts, but an origin of its own.
        await page.goto(`${base}/index.html`);
        await page.evaluate((src) => {
          const iframe = document.createElement("iframe");
          iframe.setAttribute("sandbox", "allow-scripts");
          iframe.src = src;
          iframe.style.cssText = "width: 900px; height: 600px";
          document.body.append(iframe);
        }, address);
        await page.waitForFunction(() => document.querySelector("iframe").contentWindow !== null);
        for (const end = Date.now() + 10000; Date.now() < end && frame === page.mainFrame(); await sleep(100)) {
          frame = page.frames().find((f) => f.url().includes("play.html")) || frame;
        }
      } else {
        await page.goto(address);
      }
      // Said before any key, and a key changes nothing.
      await frame.waitForFunction((pattern) => new RegExp(pattern).test(document.getElementById("overlay-text").textContent),
        says.source, { timeout: 10000 }).catch(async (error) => {
        throw new Error(`${where}: "${await frame.textContent("#overlay-text")}" ${error.message}`);
      });
      if (!sandboxed) await page.keyboard.press("Space");
      await sleep(300);
      assert.match(await frame.textContent("#overlay-text"), says, where);
      assert.match(await frame.textContent("#overlay-text"), /Open this address in a tab of its own/, where);
      assert.equal(await frame.textContent("#overlay-address"), address, where);
      assert.equal(await frame.evaluate(() => document.getElementById("overlay-address").closest("a, button")), null, where);
    } finally {
      await context.close();
      server.close();
    }
  }
});

test("./package web's archive holds only what the pages load: not the benchmark's files nor the tests', and the landing page links neither", () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "golf-archive-"));
  try {
    const archive = path.join(scratch, "kavrin-web.tar.gz");
    execFileSync(path.join(root, "scripts/pack-web.sh"), [site, archive]);
    const members = execFileSync("tar", ["-tzf", archive], { encoding: "utf8" }).trim().split("\n")
      .filter((m) => !m.endsWith("/")).map((m) => m.replace(/^kavrin\//, ""));
    for (const left of [/^bench/, /^notes\.mjs$/, /^records/, /^tap\.js$/]) {
      assert.deepEqual(members.filter((m) => left.test(m)), [], `${left} in the archive`);
    }
    const offline = /const files = "([^"]*)"/.exec(fs.readFileSync(path.join(site, "sw.js"), "latin1"))[1].split(" ");
    // The offline copy: all in the archive, none of the tests' nor the
    // WAVs (only a browser that cannot decode Opus fetches those).
    assert.deepEqual(offline.filter((f) => !members.includes(f)), []);
    assert.deepEqual(offline.filter((f) => /^(bench|records|tap\.js|notes\.mjs)|\.wav$/.test(f)), []);
    // Besides the offline copy's files: the WAVs, the font's licence and
    // the service worker itself.
    assert.deepEqual(members.filter((m) => !offline.includes(m) && !/^samples\/.*\.wav$/.test(m))
      .sort(), ["fonts/DejaVu-LICENSE.txt", "sw.js"]);
    execFileSync("tar", ["-xzf", archive, "-C", scratch]);
    assert.doesNotMatch(fs.readFileSync(path.join(scratch, "kavrin/index.html"), "utf8"), /bench[.-]|records[.-]|tap\.js/);
    // Reproducible: packed again, the same bytes.
    const again = path.join(scratch, "again.tar.gz");
    execFileSync(path.join(root, "scripts/pack-web.sh"), [site, again]);
    assert.ok(fs.readFileSync(archive).equals(fs.readFileSync(again)));
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
