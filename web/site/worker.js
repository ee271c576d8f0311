// The program's host: a Web Worker that runs the module (golf.js or
// bench.js) away from the page's main thread, so that neither drawing, a
// long task nor a garbage collection there moves its timing. The module
// calls `golfHost` (platform/web/HostBridge.cpp). The worker sends the
// cells to the page, the notes and samples to the note renderer (an
// AudioWorklet, over a port the page hands over) and keeps the files in
// IndexedDB; its messages are those of protocol.js. Times crossing to the
// page are milliseconds since the epoch (performance.timeOrigin +
// performance.now()), as the two clocks differ.
"use strict";

importScripts("protocol.js", "files.js");

// The info page the game serves with itself: its address carries the
// build's content hash, the program's name for it does not.
const servedInfo = "kavrin.txt";
const servedInfoName = servedInfo.replace(/\.[0-9a-f]{12}(?=\.txt$)/, "");

// How far ahead of the page's clock a sound is put on the audio clock: a
// worker's timers wake late too, and a late wake-up must neither shorten
// nor move a note.
const schedulingLeadSeconds = 0.05;
// However late the output itself is, what is scheduled lies at least this
// far ahead of the rendering, so that a tone handed over late (up to the
// tone lead) still goes where it belongs and the sweep keeps its length.
const headroomSeconds = 0.03;
// A run of sounds keeps its mapping while it goes on, and this long after.
const runGapSeconds = 0.25;
const countMs = (2048 * 1000) / 1193182;
// While sounds are scheduled the page is asked for a new mapping this often.
const mappingAgeMs = 400;
// A key wait this long after the last sound has ended lets the page suspend
// its audio output: a running output costs a few per cent of a core even in
// silence. Answers given at the pace of play come sooner and never wait for
// an output to start again; a player reading or thinking saves. The meters,
// the samples and the program's own pauses are timed waits, never rests.
const restAfterMs = 5000;

const toPage = (ms) => ms + performance.timeOrigin;
const fromPage = (epochMs) => epochMs - performance.timeOrigin;

// --- Sound ----------------------------------------------------------------
// The notes and samples go to the renderer as frames on the audio clock.
// The page measures, from the output timestamp, which frame is heard at
// which moment (the mapping); a run of sounds keeps one offset between the
// worker's clock and the frames, so that its lengths are exact and a sweep
// does not drift, and takes a fresh one at its start and whenever the
// audio clock has fallen behind it.
class SoundSchedule {
  constructor(post) {
    this.post = post;
    this.port = null;
    this.rate = 0;
    this.mapping = null;
    this.playing = false;
    this.run = null;
    this.samples = new Map();  // name -> seconds
    this.log = false;
    this.quietFromMs = 0;  // when the last sound scheduled has ended
    // While the page's output rests, sounds wait for a mapping of the
    // running output (a few ms after the page is asked to wake), so that
    // the first is put where it would have been put on a running one.
    this.resting = false;
    this.held = [];
    this.waking = false;
    this.leadMs = 0;    // toneLeadMs() as last known, and
    this.aheadMs = 0;   // audibleTime(t) - t, while resting
  }

  attach(port, rate, samples) {
    this.port = port;
    this.rate = rate;
    for (const [name, seconds] of Object.entries(samples)) this.samples.set(name, seconds);
    port.onmessage = (event) => {
      // A note reached the renderer too late or too early: the mapping
      // the run kept no longer holds.
      if (event.data.t === GolfTag.off) this.run = null;
    };
  }

  // {pageMs (epoch), outputFrame: heard then, renderFrame: being rendered then}
  mapped(mapping) {
    // One taken before the rest began is of an output that stops.
    if (this.resting && !mapping.woke) return;
    const ms = fromPage(mapping.pageMs);
    this.mapping = { ms, outputFrame: mapping.outputFrame, renderFrame: mapping.renderFrame };
    const run = this.run;
    if (run && this.freshOffset() < run.offset - headroomSeconds * this.rate) this.run = null;
    if (this.resting) this.woken();
    this.leadMs = this.toneLeadMs();
    this.aheadMs = this.audibleTime(ms) - ms;
  }

  soundState(playing) {
    // Told again that it plays (the output's state and a resume's end
    // both tell), a run keeps its offset.
    if (playing !== this.playing) this.run = null;
    this.playing = playing;
    if (this.resting) this.woken();
  }

  // The program waits for a key and has been silent a while.
  rest() {
    if (!this.plays() || this.resting) return;
    this.resting = true;
    this.run = null;
    this.post(GolfMessage.rest());
  }

  quietForMs() { return Math.max(0, this.quietFromMs - performance.now()); }

  // A sound while resting: held, and the page asked to wake the output.
  hold(play) {
    this.held.push(play);
    if (!this.waking) this.post(GolfMessage.wake());
    this.waking = true;
  }

  woken() {
    this.resting = false;
    this.waking = false;
    const held = this.held;
    this.held = [];
    for (const play of held) play();
  }

  plays() { return Boolean(this.port) && this.playing && Boolean(this.mapping); }

  // The frame being rendered now, as the last mapping tells.
  renderFrameNow() {
    const m = this.mapping;
    return m.renderFrame + ((performance.now() - m.ms) / 1000) * this.rate;
  }

  // Frame = worker ms / 1000 * rate + offset + lead. What is scheduled must
  // lie ahead of the rendering, and no further ahead than the lead.
  freshOffset() {
    const m = this.mapping;
    const rate = this.rate;
    const nowMs = performance.now();
    const offset = m.outputFrame - (m.ms / 1000) * rate;
    const render = this.renderFrameNow() - (nowMs / 1000) * rate;
    const earliest = render + (headroomSeconds - schedulingLeadSeconds) * rate;
    const latest = render;
    return Math.min(Math.max(offset, earliest), Math.max(latest, earliest));
  }

  toFrame(ms, offset) { return (ms / 1000 + schedulingLeadSeconds) * this.rate + offset; }

  liveRun() {
    const run = this.run;
    if (run && run.end + runGapSeconds * this.rate > this.renderFrameNow()) {
      // A long run keeps its offset, but is told soon of a stall.
      if (performance.now() - this.mapping.ms > mappingAgeMs) this.post(GolfMessage.clockWanted());
      return run;
    }
    this.run = { offset: this.freshOffset(), end: 0 };
    this.post(GolfMessage.clockWanted());
    return this.run;
  }

  runOffset() {
    const run = this.run;
    if (run && run.end + runGapSeconds * this.rate > this.renderFrameNow()) return run.offset;
    return this.freshOffset();
  }

  // The latest a sound asked for at `ms` may start.
  latestStart(ms) {
    const ahead = Math.max(0, ms - performance.now()) / 1000;
    return this.renderFrameNow() + (schedulingLeadSeconds + headroomSeconds + ahead) * this.rate;
  }

  tone(frequency, endsAtMs, counts) {
    if (!this.plays()) return;
    this.quietFromMs = Math.max(this.quietFromMs, endsAtMs + schedulingLeadSeconds * 1000);
    if (this.resting) {
      this.hold(() => this.tone(frequency, endsAtMs, counts));
      return;
    }
    const run = this.liveRun();
    const startMs = endsAtMs - counts * countMs;
    let start = this.toFrame(startMs, run.offset);
    let end = this.toFrame(endsAtMs, run.offset);
    start = Math.min(Math.max(start, run.end, this.renderFrameNow() + 1), this.latestStart(startMs));
    // Back to back with the tone before (the two ends computed apart can
    // differ by a rounding).
    if (Math.abs(start - run.end) < 2) start = run.end;
    if (end < start) end = start;
    run.end = end;
    const note = GolfMessage.tone({ frequency, start: Math.round(start), end: Math.round(end) });
    if (frequency > 0 && note.end > note.start) this.port.postMessage(note);
    if (this.log) this.post(GolfMessage.sound({ sound: { ...note, counts, at: this.renderFrameNow() } }));
  }

  toneLeadMs() {
    if (!this.plays()) return 0;
    if (this.resting) return this.leadMs;
    const ahead = this.toFrame(performance.now(), this.runOffset()) - this.renderFrameNow();
    return Math.max(0, (ahead / this.rate - 0.004) * 1000);
  }

  audibleTime(playedMs) {
    if (!this.plays()) return playedMs;
    if (this.resting) return playedMs + this.aheadMs;
    const frame = this.toFrame(playedMs, this.runOffset());
    return this.mapping.ms + ((frame - this.mapping.outputFrame) / this.rate) * 1000;
  }

  // Resolves at the sample's end; false when there is no such sample. With
  // the sound paused it takes its time in silence.
  playSample(name) {
    const seconds = this.samples.get(name);
    if (seconds === undefined) return Promise.resolve(false);
    if (!this.plays()) {
      return new Promise((resolve) => setTimeout(() => resolve(true), seconds * 1000));
    }
    this.quietFromMs = Math.max(this.quietFromMs, performance.now() + seconds * 1000);
    if (this.resting) return new Promise((resolve) => this.hold(() => resolve(this.playSample(name))));
    const run = this.liveRun();
    const now = performance.now();
    const start = Math.round(Math.min(Math.max(this.toFrame(now, run.offset), run.end,
                                               this.renderFrameNow() + 1),
                                      this.latestStart(now)));
    run.end = start + seconds * this.rate;
    const sample = GolfMessage.sample({ name, start });
    this.port.postMessage(sample);
    if (this.log) this.post(GolfMessage.sound({ sound: { ...sample, end: run.end, at: this.renderFrameNow() } }));
    const endsInMs = ((run.end - this.renderFrameNow()) / this.rate) * 1000;
    return new Promise((resolve) => setTimeout(() => resolve(true), Math.max(0, endsInMs)));
  }
}

// --- The host -------------------------------------------------------------
class WorkerHost {
  constructor() {
    this.module = null;
    this.waiter = null;
    this.buttonLatched = false;
    this.files = new FileStore();
    this.sound = new SoundSchedule((message) => postMessage(message));
    this.rows = [];
    this.cursor = null;
    this.flushQueued = false;
    this.wakeChannel = new MessageChannel();
    this.wakeChannel.port1.onmessage = () => {
      const arm = this.pendingArm;
      this.pendingArm = null;
      if (arm) arm();
    };
    this.fileRead = null;
    this.preparing = null;
    this.fileError = "";
    this.files.onDamaged = (name, backup, text) => postMessage(GolfMessage.damaged({ name, backup, text }));
    // The files of this run alone, once the browser keeps none.
    this.memory = null;
    // The release of each file lock held, by file name.
    this.locks = new Map();
  }

  // --- Screen: the rows a flush changed go to the page in one message.
  drawRow(row, text, attributes) {
    this.rows.push({ row, text: String.fromCharCode.apply(null, text), attributes: attributes.slice() });
    this.queueScreen();
  }

  placeCursor(row, column, visible) {
    this.cursor = { row, column, visible };
    this.queueScreen();
  }

  queueScreen() {
    if (this.flushQueued) return;
    this.flushQueued = true;
    queueMicrotask(() => this.sendScreen());
  }

  sendScreen() {
    this.flushQueued = false;
    if (this.rows.length === 0 && !this.cursor) return;
    postMessage(GolfMessage.screen({ rows: this.rows, cursor: this.cursor }));
    this.rows = [];
    this.cursor = null;
  }

  // What the program now waits for, after the screen it waits at: the
  // page's keys and what it reads out follow it.
  inputWanted(kind, keys, rowsWritten) {
    this.sendScreen();
    postMessage(GolfMessage.wanted({ kind, keys, rowsWritten }));
  }

  // --- Keys and the button.
  keyArrived({ key, modifiers, timeStamp }) {
    const buffer = this.module._golf_key_buffer();
    this.module.stringToUTF8(key, buffer, 64);
    if (this.module._golf_key_down(modifiers, fromPage(timeStamp))) this.wake();
  }

  takeButtonLatch() {
    const latched = this.buttonLatched;
    this.buttonLatched = false;
    return latched;
  }

  waitForKey(deadlineMs) {
    this.sendScreen();
    return new Promise((resolve) => {
      const waiter = { resolve, timer: 0, rest: 0 };
      this.waiter = waiter;
      if (deadlineMs < 0) {
        waiter.rest = setTimeout(() => {
          if (this.waiter === waiter) this.sound.rest();
        }, this.sound.quietForMs() + restAfterMs);
        return;
      }
      const arm = () => {
        if (this.waiter !== waiter) return;
        const delay = Math.max(0, Math.ceil(deadlineMs - performance.now()));
        waiter.timer = setTimeout(() => {
          if (this.waiter === waiter) this.wake();
        }, delay);
      };
      // A timer set from a timer's task is clamped to 4 ms once they nest
      // deeply; a short wait is set from a message task instead, which
      // starts the nesting anew.
      if (deadlineMs - performance.now() < 4) {
        this.pendingArm = arm;
        this.wakeChannel.port2.postMessage(0);
      } else {
        arm();
      }
    });
  }

  wake() {
    const waiter = this.waiter;
    if (!waiter) return;
    this.waiter = null;
    clearTimeout(waiter.timer);
    clearTimeout(waiter.rest);
    waiter.resolve();
  }

  // --- Sound.
  tone(frequency, endsAtMs, counts) { this.sound.tone(frequency, endsAtMs, counts); }
  toneLeadMs() { return this.sound.toneLeadMs(); }
  audibleTime(playedMs) { return this.sound.audibleTime(playedMs); }
  playSample(name) {
    this.sendScreen();
    return this.sound.playSample(name);
  }

  // --- The visible meter, shown by the page when the note is heard.
  meterNote(ladder, note, audibleAtMs) {
    postMessage(GolfMessage.meter({ ladder, note, at: toPage(audibleAtMs) }));
  }

  meterStopped() { postMessage(GolfMessage.meterStopped()); }
  samplePlaying(name) { postMessage(GolfMessage.samplePlaying({ name })); }

  // --- Files.
  // Once the browser refuses its storage the program goes on with its
  // files kept here, for this run; the page says once that nothing is kept.
  keepInMemory() {
    if (this.memory) return;
    this.memory = new Map();
    postMessage(GolfMessage.storageBlocked());
  }

  // The content; null when there is no such file; undefined when it is
  // there but cannot be read (`fileError` says why).
  async readFile(name) {
    const kept = this.memory && this.memory.get(name.toLowerCase());
    if (kept !== undefined && kept !== null) return kept;
    try {
      const content = await this.files.read(name);
      if (this.files.blocked) this.keepInMemory();
      return content;
    } catch (error) {
      this.fileError = error.message;
      return undefined;
    }
  }

  async writeFile(name, content) {
    if (!this.memory) {
      const failure = await this.files.write(name, content);
      if (failure === null || !this.files.blocked) return failure;
      this.keepInMemory();
    }
    this.memory.set(name.toLowerCase(), content);
    return null;
  }

  // Resolves, holding the file's Web Lock, with null; or with why it
  // cannot be had. Files kept in memory are this run's alone, and a page
  // on an insecure origin has no Web Locks: there the change simply runs.
  lockFile(name) {
    if (this.memory || !navigator.locks) return Promise.resolve(null);
    const key = name.toLowerCase();
    return new Promise((resolve) => {
      navigator.locks.request(FileStore.lockName(key), () => new Promise((release) => {
        this.locks.set(key, release);
        resolve(null);
      })).catch((error) => {
        const reason = error ? `${error.name}: ${error.message}` : "no reason given";
        resolve(`the browser would not let this page wait its turn to change it (${reason})`);
      });
    });
  }

  unlockFile(name) {
    const key = name.toLowerCase();
    const release = this.locks.get(key);
    this.locks.delete(key);
    if (release) release();
  }

  // --- A program's run.
  // Before the start key: the module's script, the module instantiated
  // (from `wasm`, the page's compiled WebAssembly.Module, when it has one;
  // else fetched by the script) and the served files, each fetched once.
  prepare(script, wasm) {
    if (!this.preparing) {
      this.preparing = (async () => {
        importScripts(script);
        const settings = {
          print: (text) => console.log(text),
          printErr: (text) => console.warn(text),
        };
        let refused = null;
        const instantiated = new Promise((resolve, reject) => { refused = reject; });
        if (wasm) {
          settings.instantiateWasm = (imports, done) => {
            WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm), refused);
            return {};
          };
        }
        const [module] = await Promise.all([Promise.race([createGolfModule(settings), instantiated]),
          this.files.loadServed(servedInfo, servedInfoName)]);
        this.module = module;
      })();
    }
    return this.preparing;
  }

  async start({ program, args, script, audio, migrate }) {
    const verified = await this.files.migrate(migrate || {}).catch(() => []);
    postMessage(GolfMessage.migrated({ verified }));
    await this.prepare(script, null);
    if (audio) this.sound.attach(audio.port, audio.rate, audio.samples);
    postMessage(GolfMessage.running());
    this.module.callMain([program, ...(args || [])]);
  }

  programEnded(failed, message) {
    this.sendScreen();
    postMessage(GolfMessage.ended({ failed, message }));
  }

  // What the page's test interface asks for.
  async answer(what, args) {
    switch (what) {
      case GolfQuestion.readFile: {
        const content = await this.readFile(args.name);
        return content === undefined ? { unreadable: this.fileError } : content;
      }
      case GolfQuestion.logSounds: this.sound.log = args.on; return true;
      default: return null;
    }
  }
}

const golfHost = new WorkerHost();
globalThis.golfHost = golfHost;

// The benchmark module marks each sweep's beginning and end (bench_main.cpp);
// the sweep's sounds are logged to the page.
globalThis.golfBench = {
  mark(sweep, loaded, begin) {
    postMessage(GolfMessage.bench({ sweep, loaded, begin }));
    golfHost.sound.log = begin;
  },
};

onmessage = (event) => {
  const message = event.data;
  switch (message.t) {
    case GolfTag.prepare:
      golfHost.prepare(message.script, message.wasm).then(() => postMessage(GolfMessage.prepared()),
        (error) => postMessage(GolfMessage.failed({ message: error.message })));
      break;
    case GolfTag.start:
      golfHost.start(message).catch((error) => postMessage(GolfMessage.failed({ message: error.message })));
      break;
    case GolfTag.key: golfHost.keyArrived(message); break;
    case GolfTag.button:
      golfHost.buttonLatched = true;
      golfHost.wake();
      break;
    case GolfTag.clock: golfHost.sound.mapped(message); break;
    case GolfTag.soundState: golfHost.sound.soundState(message.playing); break;
    case GolfTag.ask:
      golfHost.answer(message.what, message.args).then((value) => {
        postMessage(GolfMessage.answer({ id: message.id, value }));
      });
      break;
    default: break;
  }
};
