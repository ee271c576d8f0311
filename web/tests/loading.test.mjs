// How the page loads: the program's files fetched and compiled before the
// start key, nothing fetched or compiled again for a restart, each file of
// a first visit fetched once, and every file named by its content.
//
//   node loading.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, GamePage, builtFile, waitForAsync } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const entryPoints = ["index.html", "play.html", "sw.js", "manifest.webmanifest"];
const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
// The program's files: what a start needs from the network.
const programFiles = /^(golf\.[0-9a-f]{12}\.(js|wasm)|keypolicy\.[0-9a-f]{12}\.(js|wasm)|worker\.[0-9a-f]{12}\.js|protocol\.[0-9a-f]{12}\.js|files\.[0-9a-f]{12}\.js|kavrin\.[0-9a-f]{12}\.txt|samples\/.*)$/;

let browser;
test.before(async () => { browser = await launch(); });
test.after(async () => { if (browser) await browser.close(); });

// The site served, each answer logged as a path from the site's root.
async function served(options = {}) {
  const answers = [];
  const { server, base } = await serve(site, {
    ...options,
    sent: (p, status, bytes) => answers.push({ file: p.slice(1), status, bytes }),
  });
  return { server, base, answers };
}

async function fresh(serviceWorkers) {
  const context = await browser.newContext({ serviceWorkers });
  await context.addInitScript(() => {
    localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");
    // Each compilation of a WebAssembly module on the page's thread.
    window.compiled = [];
    for (const name of ["compile", "compileStreaming"]) {
      const original = WebAssembly[name];
      WebAssembly[name] = function (...args) {
        window.compiled.push(name);
        return original.apply(this, args);
      };
    }
  });
  return context;
}

async function endProgram(game) {
  await game.press("Escape");
  await game.waitForText(" Press y to exit game");
  await game.press("y");
  await game.page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
}

test("the program and its samples are fetched and compiled while the start screen shows; the key and a restart fetch and compile none of them again", async () => {
  const { server, base, answers } = await served();
  const context = await fresh("block");
  const game = await GamePage.open(context, base, "kavrin");
  const samples = Object.keys(JSON.parse(fs.readFileSync(path.join(site, builtFile(site, "samples/index.json")))).samples);
  // Before any key: all of it in, the module compiled once.
  await game.page.evaluate(() => golfTest.page.prepare());
  const before = answers.map((a) => a.file);
  // (The worker's own scripts are joined to its file: the messages' names
  // and the file store, which the page loads too, are fetched once.)
  for (const file of fs.readdirSync(site).filter((f) => programFiles.test(f))) {
    assert.equal(before.filter((f) => f === file).length, 1, `${file} fetched before the key: ${before.join(" ")}`);
  }
  // The samples in their compressed form; no WAV where the browser decodes it.
  assert.equal(before.filter((f) => f.startsWith("samples/") && f.endsWith(".opus")).length, samples.length);
  assert.deepEqual(await game.page.evaluate(() => window.compiled), ["compileStreaming"]);

  const atKey = answers.length;
  await game.press("Space");
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  const afterKey = answers.slice(atKey).map((a) => a.file);
  assert.deepEqual(afterKey.filter((f) => programFiles.test(f)), [], afterKey.join(" "));

  // Ended and started again in the same page: the same module, the same
  // samples, the same note renderer.
  await endProgram(game);
  const atRestart = answers.length;
  await game.press("Enter");
  await game.page.waitForFunction(() => golfTest.running, null, { timeout: 20000 });
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  const restart = answers.slice(atRestart).map((a) => a.file);
  assert.deepEqual(restart.filter((f) => /\.wasm$|^samples\/|^notes-worklet\./.test(f)), [], restart.join(" "));
  assert.deepEqual(await game.page.evaluate(() => window.compiled), ["compileStreaming"]);
  await context.close();
  server.close();
});

test("a first visit fetches each file once, the service worker's offline copy included", async () => {
  // As most static hosts serve a site: kept by the browser, asked again.
  const { server, base, answers } = await served({ revalidate: true });
  const context = await fresh("allow");
  const game = await GamePage.open(context, base, "tolvek");
  await game.press("Space");
  await game.waitForText(" or enter 0 for a random placement");
  const files = await game.page.evaluate(async () => {
    const text = await (await fetch("sw.js")).text();
    return /const files = "([^"]*)"/.exec(text)[1].split(" ");
  });
  await waitForAsync(game.page, async (count) => {
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length === count;
  }, files.length);
  const bodies = new Map();
  for (const { file, status } of answers) {
    if (status === 200) bodies.set(file, (bodies.get(file) || 0) + 1);
  }
  // (The offline copy asks for play.html again: the page came as
  // play.html?program=tolvek, another address.)
  const twice = [...bodies].filter(([file, n]) => n > 1 && !entryPoints.includes(file));
  assert.deepEqual(twice, []);
  // Every file of the copy came from the server once; a file named by its
  // content was never asked for again.
  assert.deepEqual(files.filter((file) => !bodies.has(file)), []);
  const askedAgain = answers.filter((a) => a.status === 304 && !entryPoints.includes(a.file));
  assert.deepEqual(askedAgain, []);
  await context.close();
  server.close();
});

// What a first visit may move from a host that compresses text,
// JavaScript, JSON, wasm and SVG (as static hosts do): the landing page,
// kavrin's page, all it fetches and the offline copy.
const firstVisitBudget = 500 * 1000;

test("a first visit from a compressing host moves at most 500 KB: the landing page, kavrin's page, its samples and the offline copy", async () => {
  const { server, base, answers } = await served({ revalidate: true, compress: true });
  const context = await fresh("allow");
  try {
    const page = await context.newPage();
    await page.goto(`${base}/`);
    await page.click('a[href="play.html?program=kavrin"]');
    await page.waitForFunction(() => typeof golfTest === "object", null, { timeout: 20000 });
    const game = new GamePage(page);
    await game.press("Space");
    await game.waitForText(" Would You Like Instructions? <Y/N>");
    const files = await page.evaluate(async () => {
      const text = await (await fetch("sw.js")).text();
      return /const files = "([^"]*)"/.exec(text)[1].split(" ");
    });
    await waitForAsync(page, async (count) => {
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length === count;
    }, files.length, { timeout: 30000 });
    // Until the server has been asked nothing for a second.
    for (let seen = -1; seen !== answers.length; await new Promise((r) => setTimeout(r, 1000))) seen = answers.length;
    const bytes = answers.reduce((sum, a) => sum + a.bytes, 0);
    console.log(`# first visit, compressed: ${answers.length} requests, ${bytes.toLocaleString("en-US")} bytes`);
    assert.ok(answers.some((a) => /^golf\.[0-9a-f]{12}\.wasm$/.test(a.file) && a.status === 200));
    assert.ok(answers.filter((a) => a.file.endsWith(".opus")).length >= 19);
    assert.ok(bytes <= firstVisitBudget, `${bytes} bytes`);
  } finally {
    await context.close();
    server.close();
  }
});

test("every file the pages load but the entry points is named by the hash of its content", async () => {
  const { server, base, answers } = await served();
  const context = await fresh("allow");
  // What the pages and their workers ask for (from the service worker's
  // copy too), and what reaches the server (its install's fetches too).
  const requested = [];
  context.on("request", (request) => requested.push(new URL(request.url()).pathname.slice(1)));
  const landing = await context.newPage();
  await landing.goto(`${base}/index.html`);
  await landing.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  const game = await GamePage.open(context, base, "murzel");
  await game.press("Space");
  await game.page.waitForFunction(() => golfTest.running, null, { timeout: 20000 });
  await game.waitForText("    Choose Your Club.");
  const asked = [...new Set([...requested, ...answers.map((a) => a.file)])];
  for (const wanted of [/^golf\..*\.wasm$/, /^worker\./, /^protocol\./, /^samples\/index\./, /^samples\/.*\.opus$/, /^fonts\//]) {
    assert.ok(asked.some((file) => wanted.test(file)), `${wanted} among ${asked.join(" ")}`);
  }
  for (const file of asked) {
    // (tap.js: the tests' recorder, kept offline for them, loaded by name.)
    if (entryPoints.includes(file) || file === "tap.js") continue;
    const named = /\.([0-9a-f]{12})\.[^./]+$/.exec(file);
    assert.ok(named, `${file} lacks its hash`);
    assert.equal(named[1], hashOf(fs.readFileSync(path.join(site, file))), file);
  }
  await context.close();
  server.close();
});

test("two builds that differ in one file differ in its name and in the names of the files that lead to it, and in no other", () => {
  // A small site: a page, its script, the worker it starts, the worker's
  // own script and module, a style sheet and its font, an index of sounds
  // beside them, and a script whose name ends in another's.
  const fixture = {
    "index.html": '<link rel="stylesheet" href="style.css"><script src="a.js"></script><script src="softa.js"></script>',
    "a.js": 'new Worker("w.js"); fetch("data/list.json");',
    "softa.js": 'const name = "softa";',
    "w.js": 'importScripts("lib.js"); const wasm = "mod.wasm";',
    "lib.js": "const lib = 1;",
    "mod.wasm": "\u0000asm-1",
    "style.css": '@font-face { src: url("fonts/f.woff"); }',
    "fonts/f.woff": "font",
    "data/list.json": '{"x": "x.wav", "y": "y.wav"}',
    "data/x.wav": "RIFF x",
    "data/y.wav": "RIFF y",
  };
  const build = (changes) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "golf-names-"));
    for (const [file, text] of Object.entries({ ...fixture, ...changes })) {
      fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
      fs.writeFileSync(path.join(dir, file), text);
    }
    const out = execFileSync("python3", [path.join(root, "scripts/web-names.py"), dir, "index.html"], { encoding: "utf8" });
    const names = Object.fromEntries(out.trim().split("\n").map((line) => line.split(" ")));
    const contents = Object.fromEntries(Object.values(names).map((n) => [n, fs.readFileSync(path.join(dir, n), "utf8")]));
    fs.rmSync(dir, { recursive: true });
    return { names, contents };
  };
  const first = build({});
  // Each name its content's hash; each reference the new name.
  for (const [file, name] of Object.entries(first.names)) {
    if (file === "index.html") continue;
    const ext = path.extname(file);
    assert.equal(name, `${file.slice(0, -ext.length)}.${hashOf(Buffer.from(first.contents[name]))}${ext}`);
  }
  const spelled = (from, file) => path.relative(path.dirname(from), first.names[file]);
  assert.ok(first.contents["index.html"].includes(`src="${first.names["a.js"]}"`));
  assert.ok(first.contents["index.html"].includes(`src="${first.names["softa.js"]}"`));
  assert.ok(first.contents[first.names["a.js"]].includes(`"${first.names["data/list.json"]}"`));
  assert.ok(first.contents[first.names["data/list.json"]].includes(`"${spelled("data/list.json", "data/x.wav")}"`));
  assert.ok(first.contents[first.names["style.css"]].includes(`url("${first.names["fonts/f.woff"]}")`));

  const changed = (changes) => {
    const second = build(changes);
    return Object.keys(first.names).filter((f) => f !== "index.html" && first.names[f] !== second.names[f]).sort();
  };
  const cases = [
    [{ "mod.wasm": "\u0000asm-2" }, ["a.js", "mod.wasm", "w.js"]],
    [{ "data/y.wav": "RIFF y2" }, ["a.js", "data/list.json", "data/y.wav"]],
    [{ "fonts/f.woff": "font2" }, ["fonts/f.woff", "style.css"]],
    [{ "softa.js": 'const name = "softa2";' }, ["softa.js"]],
  ];
  for (const [changes, names] of cases) assert.deepEqual(changed(changes), names, JSON.stringify(changes));
});
