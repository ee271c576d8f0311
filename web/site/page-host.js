// A program's run seen from the page's main thread: the worker it runs in
// (worker.js), the cells it sends drawn on the screen, the keys and the
// button passed to it, the audio clock measured for it, and the files an
// earlier version kept in localStorage handed over once. The messages to
// and from the worker are those of protocol.js.
"use strict";

const storagePrefix = "kavrin:";
const pausedText = "Sound paused by the browser: the next key or tap brings it back.";
const insecureText = "Silent: sound needs HTTPS (or localhost).";
const blockedText = "This browser keeps nothing for this page: you can play, but no record or sound choice is kept.";
const noOutputText = "No sound output could be started in this browser: the programs run silently; 'show the meter' shows the notes.";
const coarseClockText = (stepMs, stillForMs) =>
  `This browser rounds its clock to ${stepMs > 0 ? `${Math.round(stepMs)} ms` : `${stillForMs} ms or more`}: ` +
  "the meters cannot take the note you heard; 'show the meter' shows the notes.";

class GolfPage {
  // `screen` a GolfScreen, `side` a SidePanel and `status` a StatusLine,
  // or null (the benchmark); `script` the program's module and `wasm` its
  // compiled part.
  constructor({ screen, side, status = null, script, wasm = null }) {
    this.screen = screen;
    this.side = side;
    this.status = status;
    this.script = script;
    this.wasm = wasm;
    this.sound = new PageSound();
    this.keys = new KeyCapture();
    this.worker = null;
    this.compiled = null;  // the WebAssembly.Module, compiled once for every run
    this.spare = null;     // the next run's worker, made ready before its key
    this.running = false;
    this.onEnded = null;
    // (kind, keys) each time the program begins to wait: kind "any",
    // "meter", "keys" or "text"; keys the names of the page's keys that
    // answer.
    this.onWanted = null;
    // (kind, lines) for each thing the player is to hear (protocol.js,
    // `speak`).
    this.onSpeak = null;
    this.onBench = null;
    this.answers = new Map();
    this.asked = 0;
    this.soundLog = null;  // the program's sounds as scheduled, while asked
    this.onSound = null;   // each as it is logged
    this.keys.onKey = (key) => this.keyTaken(key);
    this.meter = false;  // the program's wait is a meter's
    this.keys.onButton = () => this.post(GolfMessage.button());
    this.audible = false;  // the program's sound goes to the renderer
    this.sound.onState = (playing, paused) => {
      // The page's own rest pauses nothing the player or the program hears of.
      if (!this.audible || this.sound.resting) return;
      this.post(GolfMessage.soundState({ playing }));
      if (playing) this.postClock();
      this.soundStatus(paused);
    };
    this.sound.onWoken = (running) => this.woke(running);
    // Where the notes cannot be heard, or not told apart in time, the
    // status line offers the visible meter (play.js shows it).
    this.onShowMeter = null;
    this.meterOffer = {
      label: "show the meter",
      act: () => { if (this.onShowMeter) this.onShowMeter(); },
      hidden: () => !this.side || this.side.meterShown,
    };
    // The files set aside during this page's runs, each said once.
    this.fileNotices = [];
    this.clock = new ClockGrain();
    this.clock.onChange = (coarse, stepMs) => this.say(StatusSlot.coarseClock,
      coarse ? coarseClockText(stepMs, this.clock.stillForMs) : "", [this.meterOffer]);
    if (status) this.clock.measure();
  }

  // Sets the status line's `slot` to `text`, or clears it ("").
  say(slot, text, offers = []) {
    if (!this.status) return;
    if (text) this.status.set(slot, text, offers);
    else this.status.clear(slot);
  }

  // What the output's state says: paused by the browser, or never started.
  soundStatus(paused) {
    this.say(StatusSlot.paused, paused ? pausedText : "");
    this.say(StatusSlot.noSound, this.sound.noOutput ? noOutputText : "", [this.meterOffer]);
  }

  fileNotice(notice) {
    if (this.fileNotices.some((n) => n.text === notice.text)) return;
    this.fileNotices.push(notice);
    this.say(StatusSlot.setAside, this.fileNotices.map((n) => n.text).join(" "),
      this.fileNotices.flatMap((n) => n.offer ? [n.offer] : []));
  }

  // A file that held what this page did not write, set aside as it was
  // (by the program's worker or by the page's controls): offered as text,
  // in UTF-8, to keep.
  damaged(name, backup, text) {
    this.fileNotice({
      text: `${name} held something this page did not write: it was made anew, and what it held is kept as ${backup}.`,
      offer: { label: `save ${backup} as a file`, fileName: `${backup}.txt`, text },
    });
  }

  // What the page's own controls last did, until the program's next key.
  controlStatus(text) { this.say(StatusSlot.control, text); }

  post(message, transfer) {
    if (this.worker) this.worker.postMessage(message, transfer || []);
  }

  postClock() {
    if (this.sound.plays() && !this.sound.resting) this.post(GolfMessage.clock(this.sound.mapping()));
  }

  // On a gesture: a context the browser suspended, or the page in a
  // silence, starts again.
  gesture() { this.sound.resume(); }

  // The program has waited in silence a while: the output rests. When it
  // cannot, the worker is told at once that it may go on.
  rest() {
    if (!this.sound.rest()) this.woke(this.sound.plays());
  }

  // The worker holds what it schedules from the rest's start until a
  // mapping of the running output reaches it.
  woke(running) {
    if (running) this.post(GolfMessage.clock({ woke: true, ...this.sound.mapping() }));
    else this.post(GolfMessage.soundState({ playing: false }));
  }

  // A key the program takes: during a meter the renderer hears of it at
  // once, before the worker does, and plays no note after the one it takes.
  keyTaken(key) {
    if (this.meter && this.audible) this.sound.stopAt(key.timeStamp);
    this.post(GolfMessage.key(key));
  }

  keyDown(event) {
    if (!this.running) return;
    this.keyArrived(event.timeStamp);
    this.keys.keyDown(event);
  }

  keyArrived(timeStamp) {
    this.gesture();
    this.clock.stamped(timeStamp);
    this.say(StatusSlot.control, "");
  }

  // A key by its KeyboardEvent.key ("a", "Enter", "F1", " ") from the
  // on-screen keys or the device's keyboard, pressed at `timeStamp` on the
  // performance.now() clock. True when the program takes it.
  sendKey(key, timeStamp) {
    if (!this.running || !this.keys.policy || !this.keys.taken(key, 0)) return false;
    this.keyArrived(timeStamp);
    this.keyTaken({ key, modifiers: 0, timeStamp: performance.timeOrigin + timeStamp });
    return true;
  }

  // Everything a start needs from the network, fetched and compiled before
  // its key: the key policy, the module (compiled here, once, and
  // instantiated anew in each run's worker), a worker with it, then the
  // samples' bytes. Resolves when all of that is in (or failed: the start
  // says why).
  prepare() {
    if (!this.spare) this.spare = this.spawn();
    if (PageSound.available()) this.sound.preload(this.spare.ready);
    return Promise.allSettled([this.keys.load(), this.spare.ready,
      PageSound.available() ? this.sound.arrived() : null]);
  }

  // The module compiled from its file; null where it cannot be here (the
  // worker then fetches it itself), and tried again by the next run.
  module() {
    if (!this.compiled) {
      this.compiled = GolfPage.compile(this.wasm).then((module) => {
        if (!module) this.compiled = null;
        return module;
      });
    }
    return this.compiled;
  }

  static async compile(url) {
    if (!url) return null;
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      // Compiled as it arrives where the host names its type.
      const type = response.headers.get("Content-Type") || "";
      if (WebAssembly.compileStreaming && type.startsWith("application/wasm")) {
        return await WebAssembly.compileStreaming(response);
      }
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (error) {
      console.warn(`${url} not compiled ahead: ${error.message}`);
      return null;
    }
  }

  // A worker given the program's module, to run it once: `ready` when it
  // has the module instantiated, `started` when the program runs.
  spawn() {
    let worker = null;
    try {
      worker = new Worker("worker.js");
    } catch (error) {
      // Refused (a sandboxed frame, a policy): the start says why.
      const refused = Promise.reject(error);
      refused.catch(() => {});
      return { worker, ready: refused, started: refused };
    }
    const prepared = GolfPage.signal();
    const running = GolfPage.signal();
    prepared.promise.catch(() => {});  // (a start asks `started`)
    const failed = (error) => {
      prepared.reject(error);
      running.reject(error);
    };
    worker.onerror = (event) => failed(new Error(event.message || "the worker failed"));
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.t === GolfTag.prepared) {
        prepared.resolve();
        if (message.swingNoteMs) this.clock.swingNote(message.swingNoteMs);
      }
      else if (message.t === GolfTag.running) running.resolve();
      else if (message.t === GolfTag.failed) failed(new Error(message.message));
      if (worker === this.worker) this.received(message);
    };
    this.module().then((wasm) => worker.postMessage(GolfMessage.prepare({ script: this.script, wasm })));
    return { worker, ready: prepared.promise, started: running.promise };
  }

  static signal() {
    const signal = {};
    signal.promise = new Promise((resolve, reject) => Object.assign(signal, { resolve, reject }));
    return signal;
  }

  // Starts `program` (with `args` after its name) in a worker of its own;
  // resolves once it runs.
  async run(program, args = []) {
    await this.keys.load();
    const next = this.spare || this.spawn();
    this.spare = null;
    this.say(StatusSlot.control, "");
    let audible = PageSound.available();
    if (audible) {
      try {
        // (Where the output does not start, it goes on silent.)
        await this.sound.start();
        this.soundStatus(this.sound.paused());
      } catch (error) {
        // The program still runs, in silence, and says why beside it.
        audible = false;
        this.say(StatusSlot.noSound, `No sound: ${error.message}`);
      }
    } else {
      this.say(StatusSlot.noSound, insecureText);
    }
    this.worker = next.worker;
    this.audible = audible;
    const audio = audible
      ? { port: this.sound.programPort(), rate: this.sound.ctx.sampleRate, samples: this.sound.samples || {} }
      : null;
    this.post(GolfMessage.start({ program, args, script: this.script, audio, migrate: GolfPage.storedFiles() }),
      audio ? [audio.port] : []);
    if (audible) this.sound.stateChanged();
    try {
      await next.started;
    } catch (error) {
      if (next.worker) next.worker.terminate();
      this.worker = null;
      throw error;
    }
    this.running = true;
  }

  // What the earlier version kept, one localStorage key per file.
  static storedFiles() {
    const files = {};
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key.startsWith(storagePrefix)) files[key.slice(storagePrefix.length)] = localStorage.getItem(key);
      }
    } catch (error) { /* no storage: nothing to hand over */ }
    return files;
  }

  received(message) {
    switch (message.t) {
      case GolfTag.screen:
        if (this.screen) this.screen.apply(message);
        break;
      case GolfTag.meter:
        if (this.side) this.side.meterNote(message.ladder, message.note, message.at - performance.timeOrigin);
        break;
      case GolfTag.meterStopped:
        if (this.side) this.side.meterStopped();
        break;
      case GolfTag.samplePlaying:
        if (this.side) this.side.samplePlaying(message.name);
        break;
      case GolfTag.sampleWaited:
        this.say(StatusSlot.sampleWait,
          message.name === null ? "" : `Waiting for the sound "${message.name}" to arrive...`);
        break;
      case GolfTag.wanted:
        this.meter = message.kind === "meter";
        if (this.onWanted) this.onWanted(message.kind, message.keys);
        break;
      case GolfTag.speak:
        if (this.onSpeak) this.onSpeak(message.kind, message.lines);
        break;
      case GolfTag.clockWanted:
        this.postClock();
        break;
      case GolfTag.rest:
        this.rest();
        break;
      case GolfTag.wake:
        this.sound.resume();
        break;
      case GolfTag.migrated:
        // Each copy read back the same: the old key can go.
        for (const name of message.verified) {
          try { localStorage.removeItem(storagePrefix + name); } catch (error) { /* kept */ }
        }
        break;
      case GolfTag.storageBlocked:
        this.say(StatusSlot.memoryOnly, blockedText);
        break;
      case GolfTag.damaged:
        this.damaged(message.name, message.backup, message.text);
        break;
      case GolfTag.sound:
        if (this.soundLog) {
          const sound = { ...message.sound, arrivedMs: performance.now() };
          this.soundLog.push(sound);
          if (this.onSound) this.onSound(sound);
        }
        break;
      case GolfTag.answer: {
        const resolve = this.answers.get(message.id);
        this.answers.delete(message.id);
        if (resolve) resolve(message.value);
        break;
      }
      case GolfTag.bench:
        if (this.onBench) this.onBench(message);
        break;
      case GolfTag.ended:
        this.running = false;
        if (this.side) this.side.meterStopped();
        this.worker.terminate();
        this.worker = null;
        // The next run's worker, ready before its key.
        this.spare = this.spawn();
        if (this.onEnded) this.onEnded(message.failed, message.message);
        break;
      default:
        break;
    }
  }

  // A question to the program's worker (the test interface's).
  ask(what, args = {}) {
    const id = ++this.asked;
    return new Promise((resolve) => {
      this.answers.set(id, resolve);
      this.post(GolfMessage.ask({ id, what, args }));
    });
  }

  // Where a recorder goes between the notes and the speakers.
  insertAfterNotes(node) {
    this.sound.output.disconnect();
    this.sound.output.connect(node).connect(this.sound.ctx.destination);
  }
}

// The small interface the browser tests and the benchmark drive the page
// through: the rows as text, the program's sounds as scheduled, its files,
// its key policy and the audio clock.
class TestInterface {
  constructor(page) { this.page = page; }

  rowText(row) { return this.page.screen ? this.page.screen.rowText(row) : ""; }
  get running() { return this.page.running; }
  get audio() { return this.page.sound.ctx; }
  // The clock's step as measured, and the coarsest the meters take.
  get clock() {
    const clock = this.page.clock;
    return { measured: clock.measured, stepMs: clock.stepMs(), limitMs: clock.limitMs };
  }

  // Starts (or stops and answers) the log of sounds scheduled: tones
  // {t: GolfTag.tone, frequency, counts, start, end} and samples
  // {t: GolfTag.sample, name, start, end}, in frames, with the frame then
  // rendered (`at`) and the page time the page heard of it (`arrivedMs`).
  // `onSound` is called with each.
  async logSounds(on, onSound = null) {
    this.page.onSound = onSound;
    if (on) this.page.soundLog = [];
    await this.page.ask(GolfQuestion.logSounds, { on });
    const log = this.page.soundLog;
    if (!on) this.page.soundLog = null;
    return log;
  }

  sounds() { return this.page.soundLog || []; }
  readFile(name) { return this.page.ask(GolfQuestion.readFile, { name }); }
  keyTaken(key, modifiers = 0) { return this.page.keys.taken(key, modifiers); }
  // The page time (performance.now()) at which `frame` is heard.
  heardAt(frame) { return this.page.sound.heardAt(frame) - performance.timeOrigin; }
  insertAfterNotes(node) { this.page.insertAfterNotes(node); }
  meterNote(ladder, note, at) { this.page.side.meterNote(ladder, note, at); }
  meterStopped() { this.page.side.meterStopped(); }
}
