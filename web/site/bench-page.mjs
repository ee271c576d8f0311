// Runs the benchmark module and measures each sweep it plays, against the
// meters as the game describes them (bench-meters.js): the notes of each
// sweep and the counts of each step.
import { findNotes } from "./notes.mjs";

const out = document.getElementById("out");
const print = (line) => {
  out.textContent += `${line}\n`;
  console.log(line);
};

// The sweeps in the order the module plays them.
const meters = await createGolfMeters();
const { countMs } = JSON.parse(meters.UTF8ToString(meters._golf_tone_clock_json()));
const sweeps = JSON.parse(meters.UTF8ToString(meters._golf_meters_json()))
  .map((meter) => ({ name: meter.sweepName, notes: meter.sweep, steps: meter.steps }));

// Deviation of a run of start times (ms) from the ideal steps.
function judge(startsMs, steps) {
  let worst = 0;
  let off = 0;
  for (let i = 0; i + 1 < startsMs.length; ++i) {
    const d = Math.abs(startsMs[i + 1] - startsMs[i] - steps[i] * countMs);
    worst = Math.max(worst, d);
    if (d > 0.5) ++off;
  }
  const ideal = steps.reduce((a, b) => a + b, 0);
  const measured = startsMs[startsMs.length - 1] - startsMs[0] + steps[steps.length - 1] * countMs;
  return { measuredCounts: measured / countMs, ideal, deviation: measured / countMs - ideal, worst, off };
}

// The load: busy `busy` ms of every `every` ms (bench.html?busy=8&every=20).
const query = new URLSearchParams(location.search);
const busyMs = Number(query.get("busy") || 8);
const everyMs = Number(query.get("every") || 20);

const results = [];
let load = 0;
let current = null;

const page = new GolfPage({ screen: null, side: null, script: "bench.js" });

page.onBench = ({ sweep: which, loaded, begin }) => {
  if (begin) {
    page.soundLog = [];
    window.recorded = [];
    window.tap.port.postMessage(true);
    if (loaded) {
      load = setInterval(() => {
        const until = performance.now() + busyMs;
        while (performance.now() < until) { /* the load */ }
      }, everyMs);
    }
    current = { which, loaded };
    return;
  }
  window.tap.port.postMessage(false);
  clearInterval(load);
  const done = current;
  // The last blocks posted by the worklet, and the last sounds logged, may
  // still be on their way.
  setTimeout(() => {
    const rate = page.sound.ctx.sampleRate;
    const log = page.soundLog.filter((s) => s.t === GolfTag.tone).map((s) => ({ start: s.start / rate }));
    page.soundLog = null;
    measure(done, log, window.recorded);
  }, 200);
};
function measure({ which, loaded }, log, blocks) {
  const sweep = sweeps[which];
  const { steps } = sweep;
  const title = `${sweep.name}${loaded ? `, main thread busy ${busyMs} ms of every ${everyMs}` : ""} (${sweep.notes.length} steps)`;
  print(title);
  const result = { sweep: sweep.name, loaded };
  if (log.length !== sweep.notes.length) {
    print(`  audio clock: ${log.length} tones scheduled for ${sweep.notes.length} notes`);
    result.audioClock = null;
  } else {
    const a = judge(log.map((t) => t.start * 1000), steps);
    result.audioClock = a;
    print(`  audio clock: ${a.measuredCounts.toFixed(2)} counts, ideal ${a.ideal}; deviation ${a.deviation >= 0 ? "+" : ""}${a.deviation.toFixed(3)} counts; worst step ${a.worst.toFixed(3)} ms; steps off by more than 0.5 ms: ${a.off}`);
  }
  const rate = page.sound.ctx.sampleRate;
  const samples = new Float32Array(blocks.length * 128);
  blocks.forEach((block, i) => samples.set(block.samples, i * 128));
  const notes = findNotes({ rate, samples });
  const sounding = sweep.notes.map((n, i) => ({ n, i })).filter(({ n }) => n !== 0);
  if (notes.length !== sounding.length) {
    print(`  rendered: ${notes.length} notes heard for ${sounding.length} sounding notes`);
    result.rendered = null;
  } else {
    // Steps between sounding notes: a rest between them adds its own.
    const renderedSteps = sounding.map(({ i }, k) => {
      if (k + 1 >= sounding.length) return steps[i];
      let total = 0;
      for (let j = i; j < sounding[k + 1].i; ++j) total += steps[j];
      return total;
    });
    const r = judge(notes.map((n) => n.startMs), renderedSteps);
    result.rendered = r;
    print(`  rendered:    ${r.measuredCounts.toFixed(2)} counts, ideal ${r.ideal}; deviation ${r.deviation >= 0 ? "+" : ""}${r.deviation.toFixed(3)} counts; worst step ${r.worst.toFixed(3)} ms; steps off by more than 0.5 ms: ${r.off}`);
  }
  results.push(result);
}

async function run() {
  document.getElementById("run").disabled = true;
  out.textContent = "";
  await page.sound.start();
  const ctx = page.sound.ctx;
  await ctx.audioWorklet.addModule("tap.js");
  const tap = new AudioWorkletNode(ctx, "tap", { outputChannelCount: [1] });
  page.insertAfterNotes(tap);
  window.tap = tap;
  window.recorded = [];
  tap.port.onmessage = (event) => window.recorded.push(event.data);
  print(`audio: ${ctx.sampleRate} Hz, base latency ${(ctx.baseLatency * 1000).toFixed(1)} ms, output latency ${((ctx.outputLatency || 0) * 1000).toFixed(1)} ms`);
  page.onEnded = (failed, message) => {
    setTimeout(() => {
      if (failed) print(`the benchmark stopped: ${message}`);
      const worst = Math.max(...results.map((r) => Math.max(
        r.audioClock ? Math.abs(r.audioClock.deviation) : Infinity,
        r.rendered ? Math.abs(r.rendered.deviation) : Infinity)));
      print(`worst sweep deviation: ${worst.toFixed(3)} counts`);
      window.benchResults = results;
    }, 400);
  };
  await page.run("bench");
}

document.getElementById("run").addEventListener("click", run);
if (new URLSearchParams(location.search).has("auto")) run();
