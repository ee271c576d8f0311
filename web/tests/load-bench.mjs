// Measures the page's loading and prints it: the bytes and requests of a
// first visit (the landing page, kavrin's page, all it fetches, the samples
// and the offline copy), the kind of file they are and the ten largest, the
// time from the start key to the first screen and from the navigation to it
// over a throttled link (the DevTools' network emulation), for a player who
// presses the key at once and for one who waits on the start screen, and a
// restart's; then plays offline after one visit, a restart included. All of
// it from a host that compresses what static hosts compress, and again from
// one that compresses nothing.
//
//   node load-bench.mjs <site directory> [--no-store] [--latency ms] [--only gzip|plain]
//
// The site is served as most static hosts serve files (kept by the browser
// but asked again each time); --no-store serves it to be kept nowhere. The
// first screen is the first rows a run draws: on a first visit the choice
// of sound player.
import path from "node:path";
import { serve, launch, sleep } from "./harness.mjs";

const args = process.argv.slice(2);
const site = path.resolve(args.find((a) => !a.startsWith("--") && !/^[0-9.]+$/.test(a) &&
  !["gzip", "plain"].includes(a)) || "../../build-web/site");
const noStore = args.includes("--no-store");
const latencyAt = args.indexOf("--latency");
const latency = latencyAt >= 0 ? Number(args[latencyAt + 1]) : 150;
const onlyAt = args.indexOf("--only");
const hosts = onlyAt >= 0 ? [args[onlyAt + 1]] : ["gzip", "plain"];
// 1.6 Mbit/s down, 750 kbit/s up (bytes per second), `latency` ms more for each request.
const link = { offline: false, latency, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const program = "kavrin";
const firstQuestion = " Would You Like Instructions? <Y/N>";
const playerChoice = " Please press the number of the sound player program to try";
// What a first visit may move from a compressing host, and the time from
// the start key to the first screen over that link.
const budgetBytes = 500 * 1000;
const budgetKeyMs = 1500;

const answered = [];
const sent = (p, status, bytes) => answered.push({ p, status, bytes, at: Date.now() });
const browser = await launch();
let server = null;
let base = "";

// What reached the server from `from` on (a mark: an index into answered).
function traffic(from, to = answered.length) {
  const part = answered.slice(from, to);
  return { requests: part.length, bytes: part.reduce((sum, r) => sum + r.bytes, 0), part };
}

// Until nothing has been asked of the server for `quietMs`.
async function quiet(quietMs = 2500) {
  let seen = -1;
  for (;;) {
    seen = answered.length;
    await sleep(quietMs);
    if (answered.length === seen) return;
  }
}

async function open({ serviceWorkers, throttled, chosen }) {
  const context = await browser.newContext({ serviceWorkers: serviceWorkers ? "allow" : "block" });
  await context.addInitScript((cfg) => {
    // A player who has chosen a sound player before, or none (a first visit).
    if (cfg && location.pathname.endsWith("play.html")) localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n");
    // The last start key's time, and each run's first screen.
    window.loadTimes = { key: null, screens: [] };
    addEventListener("keydown", (event) => { window.loadTimes.key = event.timeStamp; }, true);
  }, chosen);
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
  if (throttled) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", link);
  }
  return { context, page };
}

// Each run's first screen, timed as it reaches the page's cells.
async function timeScreens(page) {
  await page.waitForFunction(() => typeof golfTest === "object", null, { timeout: 120000, polling: 10 });
  await page.evaluate(() => {
    const golfPage = golfTest.page;
    // The first screen a run draws: the first rows after its start.
    const received = golfPage.received.bind(golfPage);
    let drawn = true;
    golfPage.received = (message) => {
      if (message.t === GolfTag.running) drawn = false;
      received(message);
      if (message.t === GolfTag.screen && !drawn) {
        drawn = true;
        window.loadTimes.screens.push(performance.now());
      }
    };
  });
}

// The time (page ms) of a run's first screen, the one after `count`.
async function firstScreen(page, count) {
  const handle = await page.waitForFunction((n) => window.loadTimes.screens.length > n && window.loadTimes.screens[n],
    count, { timeout: 180000, polling: 20 });
  return handle.jsonValue();
}

const ms = (value) => `${(value / 1000).toFixed(2)} s`;
const kb = (bytes) => `${bytes.toLocaleString("en-US")} bytes`;

// Until `text` is on the page's screen.
async function untilShown(page, text) {
  await page.waitForFunction((wanted) => {
    for (let r = 1; r <= 25; ++r) if (golfTest.rowText(r).includes(wanted)) return true;
    return false;
  }, text, { timeout: 20000 });
}

// A first visit to the program's page, from the landing page (`landing`)
// or straight to it: the key pressed at once (`wait` false) or once the
// page has loaded all it loads before it.
async function firstVisit({ wait, throttled, serviceWorkers = false, landing = false, chosen = false }) {
  const mark = answered.length;
  const { context, page } = await open({ serviceWorkers, throttled, chosen });
  if (landing) {
    await page.goto(`${base}/`, { waitUntil: "load" });
    await page.click(`a[href="play.html?program=${program}"]`, { noWaitAfter: true });
    await page.waitForURL(/play\.html/, { waitUntil: "commit" });
  } else {
    await page.goto(`${base}/play.html?program=${program}`, { waitUntil: "commit" });
  }
  await timeScreens(page);
  if (wait) await quiet();
  const beforeKey = answered.length;
  await page.keyboard.press("Space");
  const shown = await firstScreen(page, 0);
  const key = await page.evaluate(() => window.loadTimes.key);
  const toScreen = traffic(mark);
  const afterKey = traffic(beforeKey);
  await untilShown(page, chosen ? firstQuestion : playerChoice);
  return { context, page, mark, navigationToScreen: shown, keyToScreen: shown - key, toScreen, afterKey };
}

// The program ended (Esc, y) and started again (Enter) in the same page.
async function restart(page) {
  const screens = await page.evaluate(() => window.loadTimes.screens.length);
  await page.keyboard.press("Escape");
  await untilShown(page, " Press y to exit game");
  await page.keyboard.press("y");
  await page.waitForFunction(() => !golfTest.running, null, { timeout: 20000 });
  const mark = answered.length;
  await page.keyboard.press("Enter");
  const shown = await firstScreen(page, screens);
  const key = await page.evaluate(() => window.loadTimes.key);
  return { keyToScreen: shown - key, traffic: traffic(mark) };
}

function names(part) {
  const counts = new Map();
  for (const { p } of part) counts.set(p, (counts.get(p) || 0) + 1);
  return [...counts].map(([p, n]) => (n > 1 ? `${path.basename(p)} x${n}` : path.basename(p))).join(" ");
}

// The kind of a file by its name.
function kind(p) {
  if (/\/samples\/.*\.(wav|opus)$/.test(p)) return `samples (${path.extname(p).slice(1)})`;
  if (/\/golf\.[0-9a-f]{12}\.wasm$/.test(p)) return "the module (wasm)";
  if (/\.wasm$/.test(p)) return "the key policy (wasm)";
  return { ".js": "scripts", ".html": "pages", ".css": "style", ".woff": "font", ".json": "indexes",
    ".png": "icons", ".svg": "icons", ".webmanifest": "manifest", ".txt": "kavrin.txt" }[path.extname(p)] || "other";
}

function byKind(part) {
  const kinds = new Map();
  for (const { p, bytes } of part) {
    const k = kind(p);
    const entry = kinds.get(k) || { files: 0, bytes: 0 };
    entry.files += 1;
    entry.bytes += bytes;
    kinds.set(k, entry);
  }
  return [...kinds].sort((a, b) => b[1].bytes - a[1].bytes);
}

const table = [];
try {
  console.log(`site ${site}, served ${noStore ? "to be kept nowhere (no-store)" : "to be kept and asked again (max-age=0, must-revalidate, ETag)"}`);
  console.log(`link: ${link.downloadThroughput * 8 / 1e6} Mbit/s down, ${link.uploadThroughput * 8 / 1e3} kbit/s up, ${link.latency} ms a request`);

  for (const host of hosts) {
    const compress = host === "gzip";
    ({ server, base } = await serve(site, { prefix: "/games/golf", revalidate: !noStore, compress, sent }));
    console.log(`\n--- a host that ${compress ? "compresses text, JavaScript, JSON, wasm and SVG (gzip, level 1)" : "compresses nothing"}`);
    const row = { host };

    // Bytes and requests, unthrottled, with the service worker as a player
    // has it: the landing page, then kavrin's.
    {
      const visit = await firstVisit({ wait: false, throttled: false, serviceWorkers: true, landing: true });
      console.log(`first visit from the landing page, to the first screen: ${visit.toScreen.requests} requests, ${kb(visit.toScreen.bytes)}`);
      await quiet();
      const all = traffic(visit.mark);
      row.requests = all.requests;
      row.bytes = all.bytes;
      console.log(`first visit, all it fetched (the service worker's install too): ${all.requests} requests, ${kb(all.bytes)}` +
        (compress ? ` (budget ${kb(budgetBytes)}: ${all.bytes <= budgetBytes ? "within" : "OVER"})` : ""));
      for (const [k, { files, bytes }] of byKind(all.part)) console.log(`  ${k}: ${files} files, ${kb(bytes)}`);
      console.log("  the ten largest:");
      for (const { p, bytes } of [...all.part].sort((a, b) => b.bytes - a.bytes).slice(0, 10)) {
        console.log(`    ${String(bytes).padStart(8)}  ${p.replace(/^\/games\/golf\//, "")}`);
      }
      const twice = names(all.part.filter((r, i, a) => a.findIndex((o) => o.p === r.p) !== i));
      console.log(`  fetched more than once: ${twice || "none"}`);
      await visit.context.close();
    }

    // Times over the throttled link; no service worker yet (the emulation
    // does not reach its fetches).
    for (const wait of [false, true]) {
      const visit = await firstVisit({ wait, throttled: true, chosen: wait });
      const who = wait ? "waits on the start screen (a sound player chosen before)" : "presses the key at once";
      console.log(`throttled first visit, a player who ${who}:`);
      console.log(`  navigation to the first screen ${ms(visit.navigationToScreen)}, key to the first screen ${ms(visit.keyToScreen)}` +
        (!wait && compress ? ` (budget ${ms(budgetKeyMs)}: ${visit.keyToScreen <= budgetKeyMs ? "within" : "OVER"})` : ""));
      console.log(`  ${visit.toScreen.requests} requests, ${kb(visit.toScreen.bytes)} to the first screen; after the key ${visit.afterKey.requests} requests, ${kb(visit.afterKey.bytes)}${visit.afterKey.requests ? ` (${names(visit.afterKey.part)})` : ""}`);
      if (!wait) Object.assign(row, { navigation: visit.navigationToScreen, key: visit.keyToScreen });
      if (wait) {
        const again = await restart(visit.page);
        console.log(`  restart: key to the first screen ${ms(again.keyToScreen)}, ${again.traffic.requests} requests, ${kb(again.traffic.bytes)}${again.traffic.requests ? ` (${names(again.traffic.part)})` : ""}`);
      }
      await visit.context.close();
    }
    table.push(row);
    if (host !== hosts[hosts.length - 1]) {
      server.close();
      server.closeAllConnections();
    }
  }

  // Offline after one visit: the server gone, a new visit starts, ends and
  // starts again.
  {
    const visit = await firstVisit({ wait: false, throttled: false, serviceWorkers: true, chosen: true });
    await visit.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    await quiet();
    server.close();
    server.closeAllConnections();
    const page = visit.page;
    try {
      await page.goto(`${base}/play.html?program=${program}`);
      await timeScreens(page);
      await page.keyboard.press("Space");
      await firstScreen(page, 0);
      await untilShown(page, firstQuestion);
      const again = await restart(page);
      console.log(`\noffline after one visit: started, ended and started again (restart: key to the first screen ${ms(again.keyToScreen)})`);
    } catch (error) {
      // What the page says when it could not start, if it shows it.
      const overlay = await page.evaluate(() => {
        const shown = !document.getElementById("overlay").hidden;
        return shown ? document.getElementById("overlay-text").textContent : "";
      }).catch(() => "");
      console.log(`\noffline after one visit: failed (${overlay || error.message.split("\n")[0]})`);
    }
    await visit.context.close();
  }

  console.log(`\nfirst visit to ${program} (landing page, its page, the samples and the offline copy; times at ${link.downloadThroughput * 8 / 1e6} Mbit/s and ${link.latency} ms, the key pressed at once):`);
  console.log("| host | requests | bytes | navigation → first screen | start key → first screen |");
  console.log("|---|---|---|---|---|");
  for (const r of table) {
    console.log(`| ${r.host === "gzip" ? "gzip" : "no gzip"} | ${r.requests} | ${r.bytes.toLocaleString("en-US")} | ${ms(r.navigation)} | ${ms(r.key)} |`);
  }
} finally {
  await browser.close();
  if (server) {
    server.close();
    server.closeAllConnections();
  }
}
