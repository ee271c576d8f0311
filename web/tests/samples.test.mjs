// The page's samples: Opus files that decode to what their WAVs hold, the
// WAV where the browser cannot decode Opus, a sample still on its way
// waited for and one that could not be fetched left out, and each sample
// as long as its WAV whatever the decoder gives.
//
//   node samples.test.mjs <site directory>
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { startSite, stopSite, GamePage, builtFile, sleep } from "./harness.mjs";

const site = path.resolve(process.argv[2] || "../../build-web/site");
const indexFile = builtFile(site, "samples/index.json");
const index = JSON.parse(fs.readFileSync(path.join(site, indexFile), "utf8"));

let server;
let base;
let browser;
test.before(async () => ({ server, base, browser } = await startSite(site)));
test.after(() => stopSite({ server, browser }));

// A page of the site with nothing of a program running: for the decoding.
async function sitePage() {
  const context = await browser.newContext({ serviceWorkers: "block" });
  const page = await context.newPage();
  await page.goto(`${base}/index.html`);
  return { context, page };
}

test("each Opus file decodes to its WAV's sound: the signal-to-noise ratio and the spectral distance of every sample", async () => {
  const { context, page } = await sitePage();
  const measured = await page.evaluate(async ({ index, indexFile }) => {
    const url = new URL(indexFile, location.href);
    const decode = async (file, rate) => {
      const bytes = await (await fetch(new URL(file, url))).arrayBuffer();
      return (await new OfflineAudioContext(1, 1, rate).decodeAudioData(bytes)).getChannelData(0);
    };
    // A radix-2 FFT's power spectrum of `frame` (a power of two long).
    const power = (frame) => {
      const n = frame.length;
      const re = Float64Array.from(frame);
      const im = new Float64Array(n);
      for (let i = 1, j = 0; i < n; ++i) {
        let bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
          [re[i], re[j]] = [re[j], re[i]];
          [im[i], im[j]] = [im[j], im[i]];
        }
      }
      for (let size = 2; size <= n; size <<= 1) {
        const angle = (-2 * Math.PI) / size;
        for (let start = 0; start < n; start += size) {
          for (let k = 0; k < size / 2; ++k) {
            const wr = Math.cos(angle * k);
            const wi = Math.sin(angle * k);
            const a = start + k;
            const b = a + size / 2;
            const tr = re[b] * wr - im[b] * wi;
            const ti = re[b] * wi + im[b] * wr;
            re[b] = re[a] - tr;
            im[b] = im[a] - ti;
            re[a] += tr;
            im[a] += ti;
          }
        }
      }
      return Array.from({ length: n / 2 + 1 }, (_, k) => re[k] * re[k] + im[k] * im[k]);
    };
    const out = {};
    for (const [name, sample] of Object.entries(index.samples)) {
      // Both as a page at 48 kHz has them: the WAV resampled by the
      // browser, the Opus file at its own rate.
      const rate = 48000;
      const wav = await decode(sample.wav, rate);
      const opus = await decode(sample.opus, rate);
      // Aligned where they match best (a decoder's delay).
      let best = { snr: -Infinity, lag: 0 };
      for (let lag = -16; lag <= 16; ++lag) {
        let signal = 0;
        let noise = 0;
        for (let i = 0; i < wav.length; ++i) {
          const o = i + lag >= 0 && i + lag < opus.length ? opus[i + lag] : 0;
          signal += wav[i] * wav[i];
          noise += (wav[i] - o) * (wav[i] - o);
        }
        const snr = 10 * Math.log10(signal / noise);
        if (snr > best.snr) best = { snr, lag };
      }
      // The spectral distance as a listener hears it: the sound's level in
      // third-octave bands (from 100 Hz to the WAV's highest frequency) in
      // each 1024-frame Hann window, the RMS of the two levels' difference
      // in dB, averaged over the windows of the sound's body (within 30 dB
      // of the loudest) and over those of its tail too (within 50 dB).
      const n = 1024;
      const window = Float64Array.from({ length: n }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / n));
      const edges = [];
      for (let f = 100; f < sample.rate / 2; f *= 2 ** (1 / 3)) edges.push(Math.round((f / rate) * n));
      edges.push(Math.round((sample.rate / 2 / rate) * n));
      const bands = (spectrum) => edges.slice(0, -1).map((from, b) => {
        let sum = 1e-12;
        for (let k = from; k < Math.max(from + 1, edges[b + 1]); ++k) sum += spectrum[k];
        return sum;
      });
      const frames = [];
      for (let at = 0; at + n <= wav.length; at += n / 2) {
        const a = bands(power(Array.from({ length: n }, (_, i) => wav[at + i] * window[i])));
        const b = bands(power(Array.from({ length: n }, (_, i) => (opus[at + i + best.lag] || 0) * window[i])));
        frames.push({ a, b, energy: a.reduce((t, x) => t + x, 0) });
      }
      const loudest = Math.max(...frames.map((f) => f.energy));
      // Over the windows within `range` dB of the loudest.
      const distance = (range) => {
        let sum = 0;
        let counted = 0;
        for (const { a, b, energy } of frames) {
          if (energy < loudest * 10 ** (-range / 10)) continue;
          // Bands 60 dB below the window's loudest are not heard beside it.
          const floor = Math.max(...a) * 1e-6;
          let squares = 0;
          for (let k = 0; k < a.length; ++k) squares += (10 * Math.log10(Math.max(a[k], floor) / Math.max(b[k], floor))) ** 2;
          sum += Math.sqrt(squares / a.length);
          ++counted;
        }
        return sum / Math.max(1, counted);
      };
      out[name] = { snr: best.snr, lag: best.lag, body: distance(30), lsd: distance(50), opusFrames: opus.length, frames: wav.length };
    }
    return out;
  }, { index, indexFile });
  const names = Object.keys(measured);
  assert.equal(names.length, 19);
  for (const name of names) {
    const m = measured[name];
    console.log(`# ${name.padEnd(9)} SNR ${m.snr.toFixed(1).padStart(5)} dB, third-octave spectral distance ${m.body.toFixed(2)} dB (${m.lsd.toFixed(2)} with its tail), ` +
      `delay ${m.lag} frames, ${m.opusFrames} frames decoded for the WAV's ${m.frames}`);
  }
  const worst = (key, pick) => names.reduce((w, n) => (pick(measured[n][key], measured[w][key]) ? n : w));
  for (const name of names) {
    const m = measured[name];
    // A waveform close to the WAV's and a spectrum within a few dB of it
    // in every window that holds sound.
    assert.ok(m.snr > 10, `${name}: SNR ${m.snr}`);
    assert.ok(m.body < 3, `${name}: spectral distance ${m.body}`);
    assert.ok(m.lsd < 6, `${name}: spectral distance with its tail ${m.lsd}`);
    assert.ok(Math.abs(m.lag) <= 4, `${name}: decoded ${m.lag} frames off`);
  }
  const low = worst("snr", (a, b) => a < b);
  const far = worst("body", (a, b) => a > b);
  const mean = (key) => names.reduce((s, n) => s + measured[n][key], 0) / names.length;
  console.log(`# mean SNR ${mean("snr").toFixed(1)} dB (lowest ${low} ${measured[low].snr.toFixed(1)}), ` +
    `mean third-octave spectral distance ${mean("body").toFixed(2)} dB (largest ${far} ${measured[far].body.toFixed(2)}), ` +
    `${mean("lsd").toFixed(2)} dB with the tails`);
  await context.close();
});

// kavrin from a chosen player: the title plays hit, golf and more at once.
async function kavrinPage(context) {
  await context.addInitScript(() => localStorage.setItem("kavrin:kavrin.cfg", "wplay /q\r\n"));
  return GamePage.open(context, base, "kavrin");
}

// The sounds scheduled from now on (the program runs: its worker logs them).
const logSounds = (game) => game.page.evaluate(() => golfTest.logSounds(true));

test("where the browser cannot decode Opus the WAV is fetched and heard, each sample as long as its WAV", async () => {
  const context = await browser.newContext({ serviceWorkers: "block" });
  const asked = [];
  context.on("request", (request) => asked.push(new URL(request.url()).pathname));
  await context.addInitScript(() => {
    // A decoder that takes no Opus, and gives 0.3 s more than it was given
    // of what it takes: the samples' lengths must still be their WAVs'.
    const decode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = async function (data) {
      if (new TextDecoder().decode(new Uint8Array(data, 0, 4)) === "OggS") {
        throw new DOMException("this decoder takes no Opus", "EncodingError");
      }
      const buffer = await decode.call(this, data);
      const longer = this.createBuffer(1, buffer.length + Math.round(0.3 * buffer.sampleRate), buffer.sampleRate);
      longer.getChannelData(0).set(buffer.getChannelData(0));
      longer.getChannelData(0).fill(0.25, buffer.length);
      return longer;
    };
  });
  const game = await kavrinPage(context);
  await game.start();
  await logSounds(game);
  await game.record(true);
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  await game.record(false);
  const { log, frames, rate } = await game.page.evaluate(() => ({
    log: golfTest.sounds(), frames: window.recorded.map((b) => b.frame), rate: golfTest.audio.sampleRate,
  }));
  const played = log.filter((s) => s.t === "sample");
  assert.ok(played.length >= 3, JSON.stringify(played));
  for (const s of played) {
    const { frames: wavFrames, rate: wavRate } = index.samples[s.name];
    assert.ok(Math.abs(s.end - s.start - (wavFrames / wavRate) * rate) < 1, `${s.name}: ${s.end - s.start} frames`);
  }
  assert.ok(asked.some((p) => /\/samples\/hit\.[0-9a-f]{12}\.wav$/.test(p)), asked.join(" "));
  // The first sample wholly in the recording, against its WAV decoded at
  // the page's rate: the same sound, and nothing after its WAV's end.
  const { samples } = await game.recording();
  const whole = played.find((s) => s.start >= frames[0] && s.end <= frames[0] + samples.length);
  assert.ok(whole, `a sample within the recording: ${JSON.stringify(played)} from frame ${frames[0]}`);
  const wav = await game.page.evaluate(async ({ file, rate: r }) => {
    const bytes = await (await fetch(file)).arrayBuffer();
    const ctx = new OfflineAudioContext(1, 1, r);
    const decoded = await AudioContext.prototype.decodeAudioData.call(ctx, bytes);
    return Array.from(decoded.getChannelData(0).subarray(0, decoded.length - Math.round(0.3 * r)));
  }, { file: builtFile(site, `samples/${whole.name}.wav`), rate });
  let signal = 0;
  let noise = 0;
  const from = whole.start - frames[0];
  for (let i = 0; i < whole.end - whole.start; ++i) {
    signal += wav[i] * wav[i];
    noise += (samples[from + i] - wav[i]) ** 2;
  }
  const snr = 10 * Math.log10(signal / noise);
  console.log(`# the WAV of ${whole.name} as rendered: ${noise === 0 ? "the WAV's own samples" : `SNR ${snr.toFixed(1)} dB against the WAV`}`);
  assert.ok(snr > 40, `${whole.name}: ${snr} dB`);
  await context.close();
});

test("a sample still on its way is waited for, the status line saying so, then played; one that could not be fetched is left out and the program goes on", async () => {
  const context = await browser.newContext({ serviceWorkers: "block" });
  // "hit" comes once the program has waited for it a second; "golf" never.
  let release = null;
  const held = new Promise((resolve) => { release = resolve; });
  await context.route(/\/samples\/hit\.[0-9a-f]{12}\.opus$/, async (route) => {
    await held;
    await route.continue();
  });
  await context.route(/\/samples\/golf\.[0-9a-f]{12}\.opus$/, (route) => route.abort());
  const game = await kavrinPage(context);
  await game.start({ recorder: false });
  await logSounds(game);
  await game.page.waitForFunction(() => /Waiting for the sound "hit"/.test(document.getElementById("status").textContent),
    null, { timeout: 5000 });
  await sleep(1000);
  assert.deepEqual(await game.page.evaluate(() => golfTest.sounds().filter((s) => s.t === "sample")), []);
  release();
  await game.waitForText(" Would You Like Instructions? <Y/N>");
  const log = await game.page.evaluate(() => golfTest.sounds().filter((s) => s.t === "sample").map((s) => s.name));
  // The title's samples: hit when it came, no golf, then one of the three
  // as ever.
  assert.equal(log.length, 2, log.join(" "));
  assert.equal(log[0], "hit");
  assert.ok(["splash", "woods", "glass"].includes(log[1]), log.join(" "));
  assert.equal(await game.page.textContent("#status"), "");
  await context.close();
});
