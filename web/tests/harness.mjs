// What the browser tests and the benchmark share: the site served on a
// loopback port, Debian's Chromium started headless, a page per program, its
// rows read as text, and a tap on the audio output recording what was really
// rendered.
import http from "node:http";
import { createRequire } from "node:module";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".wav": "audio/wav",
  ".ttf": "font/ttf",
  ".woff": "font/woff",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=ibm437",
};

// What a static host compresses when the browser accepts it (nginx's
// `gzip on` with these types, at its default level 1): text, JavaScript,
// JSON, wasm and SVG; audio, fonts and images go as they are.
const compressed = new Set(["text/html", "text/javascript", "text/css", "text/plain",
  "application/json", "application/wasm", "image/svg+xml", "application/manifest+json"]);
const gzipLevel = 1;

// `prefix` ("/games/golf"): the site is served from that path alone, as
// on a host where it is one directory among others; `headers` go with every
// file; `log` gets each path asked for, and `sent` each path answered with
// the status and the bytes of its body. `siteDir` may be a function that
// names the directory to serve from at each request (a site updated in
// place). A directory's address serves its index.html, as static hosts do.
// `revalidate`: cached as most static hosts let a browser cache, kept but
// asked again each time (an entity tag, 304 when it still holds), instead
// of not kept at all. `compress`: those types gzipped, as hosts do.
export function serve(siteDir, { prefix = "", headers = {}, log = null, sent = null, revalidate = false,
  compress = false } = {}) {
  const root = typeof siteDir === "function" ? siteDir : () => siteDir;
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    if (log) log(url.pathname);
    if (!url.pathname.startsWith(`${prefix}/`)) {
      response.writeHead(404).end();
      return;
    }
    const dir = root();
    let file = path.join(dir, decodeURIComponent(url.pathname.slice(prefix.length)));
    if (url.pathname.endsWith("/")) file = path.join(file, "index.html");
    if (!file.startsWith(dir)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      const answer = (status, fields, body) => {
        response.writeHead(status, fields);
        response.end(body);
        if (sent) sent(url.pathname, status, body ? body.length : 0);
      };
      if (error) {
        answer(404, {}, null);
        return;
      }
      const fields = {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-store",
        ...headers,
      };
      const gzipped = compress && compressed.has(fields["Content-Type"].split(";")[0]) &&
        /\bgzip\b/.test(request.headers["accept-encoding"] || "");
      if (gzipped) {
        data = zlib.gzipSync(data, { level: gzipLevel });
        Object.assign(fields, { "Content-Encoding": "gzip", Vary: "Accept-Encoding" });
      }
      if (revalidate) {
        const tag = `${gzipped ? "W/" : ""}"${crypto.createHash("sha256").update(data).digest("hex").slice(0, 16)}"`;
        Object.assign(fields, { "Cache-Control": "public, max-age=0, must-revalidate", ETag: tag });
        if (request.headers["if-none-match"] === tag) {
          answer(304, fields, null);
          return;
        }
      }
      answer(200, fields, data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ server, base: `http://127.0.0.1:${server.address().port}${prefix}` });
    });
  });
}

const launchOptions = {
  executablePath: process.env.GOLF_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: [
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--autoplay-policy=no-user-gesture-required",
    // A name that is not localhost, for the page on an insecure origin.
    "--host-resolver-rules=MAP golf.test 127.0.0.1",
  ],
};

// A browser on a profile of its own (`userDataDir`, whose Preferences a
// test may write first): one context, as a user's browser is.
export function launchProfile(userDataDir, options = {}) {
  return chromium.launchPersistentContext(userDataDir, { ...launchOptions, ...options });
}

export async function launch() {
  return chromium.launch(launchOptions);
}

// The CPU time (ms) each thread of the browser's renderers has used so
// far, by thread name ("DedicatedWorker", "Realtime AudioW...", ...),
// summed over the threads of a name: what the worker and the audio
// worklet cost, which the page's own metrics do not show.
export async function rendererThreadsMs(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  await cdp.detach();
  const byName = {};
  for (const { id } of processInfo.filter((p) => p.type === "renderer")) {
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${id}/task`);
    } catch (error) {
      continue;  // gone meanwhile
    }
    for (const task of tasks) {
      try {
        const name = fs.readFileSync(`/proc/${id}/task/${task}/comm`, "utf8").trim();
        const ns = Number(fs.readFileSync(`/proc/${id}/task/${task}/schedstat`, "utf8").split(" ")[0]);
        byName[name] = (byName[name] || 0) + ns / 1e6;
      } catch (error) { /* a thread that ended */ }
    }
  }
  return byName;
}

// The site served and the browser started for a file of tests, and both
// ended after it.
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startSite(siteDir) {
  const { server, base } = await serve(siteDir);
  return { server, base, browser: await launch() };
}

export async function stopSite({ server, browser }) {
  if (browser) await browser.close();
  if (server) server.close();
}

export class GamePage {
  constructor(page) {
    this.page = page;
  }

  static async open(context, base, program) {
    const page = await context.newPage();
    page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
    page.on("console", (message) => {
      if (message.type() === "error" || message.type() === "warning") {
        console.error(`page: ${message.text()}`);
      }
    });
    page.on("worker", (worker) => {
      worker.on("console", (message) => {
        if (message.type() === "error" || message.type() === "warning") {
          console.error(`worker: ${message.text()}`);
        }
      });
    });
    await page.goto(`${base}/play.html?program=${program}`);
    return new GamePage(page);
  }

  // The start gesture, and the recorder put in as the program begins
  // (`recorder` false: none, as offline, where the site keeps no tests'
  // file).
  async start({ recorder = true } = {}) {
    await this.page.keyboard.press("Space");
    await this.page.waitForFunction(() => golfTest.running);
    if (!recorder) return;
    // The site's recorder (tap.js), a plain-JS AudioWorklet between the
    // notes and the speakers; none where there is no sound.
    await this.page.evaluate(async () => {
      const ctx = golfTest.audio;
      if (!ctx) return;
      await ctx.audioWorklet.addModule("tap.js");
      const tap = new AudioWorkletNode(ctx, "tap", { outputChannelCount: [1] });
      golfTest.insertAfterNotes(tap);
      window.recorded = [];
      tap.port.onmessage = (event) => window.recorded.push(event.data);
      window.tap = tap;
    });
  }

  // A file as the program's storage holds it (null: none).
  readFile(name) {
    return this.page.evaluate((n) => golfTest.readFile(n), name);
  }

  async record(on) {
    await this.page.evaluate((value) => {
      if (value) window.recorded = [];
      window.tap.port.postMessage(value);
    }, on);
  }

  // The rendered audio since record(true): one Float32 array and its rate.
  async recording() {
    const { rate, data } = await this.page.evaluate(() => {
      const blocks = window.recorded;
      const all = new Float32Array(blocks.length * 128);
      blocks.forEach((block, i) => all.set(block.samples, i * 128));
      // Sent as bytes in base64: a long array of numbers would be slow.
      const bytes = new Uint8Array(all.buffer);
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return { rate: golfTest.audio.sampleRate, data: btoa(text) };
    });
    const buffer = Buffer.from(data, "base64");
    return { rate, samples: new Float32Array(buffer.buffer, buffer.byteOffset, buffer.length / 4) };
  }

  row(n) {
    return this.page.evaluate((r) => golfTest.rowText(r), n);
  }

  async rows() {
    return this.page.evaluate(() => {
      const out = [];
      for (let r = 1; r <= 25; ++r) out.push(golfTest.rowText(r));
      return out;
    });
  }

  // Waits until some row holds `text`; returns its number.
  async waitForText(text, timeout = 20000) {
    const handle = await this.page.waitForFunction((wanted) => {
      for (let r = 1; r <= 25; ++r) if (golfTest.rowText(r).includes(wanted)) return r;
      return 0;
    }, text, { timeout, polling: 20 }).catch(async (error) => {
      const rows = await this.rows();
      throw new Error(`no row shows "${text}"; the screen:\n${rows.map((r) => `|${r.trimEnd()}`).join("\n")}\n${error.message}`);
    });
    return handle.jsonValue();
  }

  // Waits for `text` at `row` and `column` (1-based); fails showing the
  // screen.
  async expectAt(row, column, text, timeout = 20000) {
    await this.page.waitForFunction(([r, c, t]) => golfTest.rowText(r).slice(c - 1).startsWith(t),
      [row, column, text], { timeout, polling: 20 }).catch(async () => {
      const rows = await this.rows();
      throw new Error(`row ${row}, column ${column} should show "${text}"; the screen:\n` +
        rows.map((r) => `|${r.trimEnd()}`).join("\n"));
    });
  }

  press(key) {
    return this.page.keyboard.press(key);
  }

  // Until the program waits for a line of text, as the page's hint says:
  // what is typed before that wait begins is dropped with the type-ahead,
  // as from a keyboard, however long a slow machine takes to get there.
  waitForTextEntry(timeout = 20000) {
    return this.page.waitForFunction(
      () => document.getElementById("wants").textContent === "type with the keyboard, then Enter",
      null, { timeout, polling: 20 });
  }

  async type(text) {
    for (const c of text) await this.page.keyboard.press(c === " " ? "Space" : c);
  }
}

// The meters as the programs play them, from the built site's description
// (bench-meters.js): [{name, lowest, highest, sound, gap, ...}].
export async function siteMeters(siteDir) {
  const module = await createRequire(import.meta.url)(path.join(siteDir, "bench-meters.js"))();
  return JSON.parse(module.UTF8ToString(module._golf_meters_json()));
}

// The tone clock as the programs keep it, from the same module: countMs
// (one count) and pitchOf(n), the frequency of note n (1..84).
export async function siteToneClock(siteDir) {
  const module = await createRequire(import.meta.url)(path.join(siteDir, "bench-meters.js"))();
  const { countMs, pitches } = JSON.parse(module.UTF8ToString(module._golf_tone_clock_json()));
  return { countMs, pitchOf: (note) => pitches[note - 1] };
}

// A file of the built site by the name it has in the source: the build
// names it by its content ("samples/index.json" is samples/index.<hash>.json).
export function builtFile(siteDir, name) {
  const ext = path.extname(name);
  const stem = path.basename(name, ext).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const named = new RegExp(`^${stem}(\\.[0-9a-f]{12})?${ext.replace(".", "\\.")}$`);
  const found = fs.readdirSync(path.join(siteDir, path.dirname(name))).filter((f) => named.test(f));
  if (found.length !== 1) throw new Error(`${name}: ${found.length} built files`);
  return path.posix.join(path.dirname(name), found[0]);
}

// Run in a page: true once the service worker controls it and its one
// cache holds every file of the site.
export async function offlineCopyKept() {
  if (!navigator.serviceWorker.controller) return false;
  const names = await caches.keys();
  const text = await (await fetch("sw.js")).text();
  const files = /const files = "([^"]*)"/.exec(text)[1].split(" ");
  return names.length === 1 && (await (await caches.open(names[0])).keys()).length === files.length;
}

// Until `predicate` (run in the page, and awaited there: it may be async,
// which waitForFunction does not wait for) gives a truthy value.
export async function waitForAsync(page, predicate, arg, { timeout = 20000, every = 200 } = {}) {
  for (const end = Date.now() + timeout; ; await sleep(every)) {
    const value = await page.evaluate(predicate, arg).catch(() => false);  // (it may be loading again)
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${predicate}`);
  }
}
