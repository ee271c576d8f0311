// The program's host: a Web Worker that runs the module (golf.js or
// bench.js) away from the page's main thread, so that neither drawing, a
// long task nor a garbage collection there moves its timing. The module
// calls `golfHost` (platform/web/HostBridge.cpp). The worker sends the
// cells to the page, the notes and samples to the note renderer (an
// AudioWorklet, over a port the page hands over) through its sound
// scheduler (sound-schedule.js), and keeps the files in IndexedDB; its
// messages are those of protocol.js. Times crossing to the page are
// milliseconds since the epoch (performance.timeOrigin +
// performance.now()), as the two clocks differ.
"use strict";

// (The build joins these to this file, in this order, in place of this line.)
importScripts("protocol.js", "files.js", "sound-schedule.js");

// The info page the game serves with itself: its address carries the
// build's content hash, the program's name for it does not.
const servedInfo = "kavrin.txt";
const servedInfoName = servedInfo.replace(/\.[0-9a-f]{12}(?=\.txt$)/, "");

// A key wait this long after the last sound has ended lets the page suspend
// its audio output: a running output costs a few per cent of a core even in
// silence. Answers given at the pace of play come sooner and never wait for
// an output to start again; a player reading or thinking saves. The meters,
// the samples and the program's own pauses are timed waits, never rests.
const restAfterMs = 5000;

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
  // page's keys follow it.
  inputWanted(kind, keys) {
    this.sendScreen();
    this.sound.meterRuns(kind === "meter");
    postMessage(GolfMessage.wanted({ kind, keys }));
  }

  // What the player is to hear, for the page's live region.
  say(kind, lines) { postMessage(GolfMessage.speak({ kind, lines })); }

  // --- Keys and the button.
  keyArrived({ key, modifiers, timeStamp }) {
    const buffer = this.module._golf_key_buffer();
    this.module.stringToUTF8(key, buffer, 64);
    if (this.module._golf_key_down(modifiers, fromPage(timeStamp))) {
      this.sound.keyTaken(timeStamp);
      this.wake();
    }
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
  tone(frequency, startMs, endsAtMs, counts) { this.sound.tone(frequency, startMs, endsAtMs, counts); }
  toneLeadMs() { return this.sound.toneLeadMs(); }
  audibleTime(playedMs) { return this.sound.audibleTime(playedMs); }
  playSample(name) {
    this.sendScreen();
    return this.sound.playSample(name);
  }

  // --- The visible meter, shown by the page when the note is heard.
  meterNote(ladder, note, audibleAtMs) {
    this.sound.meterRuns(true);
    postMessage(GolfMessage.meter({ ladder, note, at: toPage(audibleAtMs) }));
  }

  meterStopped() {
    this.sound.meterRuns(false);
    postMessage(GolfMessage.meterStopped());
  }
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
      golfHost.prepare(message.script, message.wasm).then(() => postMessage(GolfMessage.prepared({
        swingNoteMs: golfHost.module._golf_swing_note_ms ? golfHost.module._golf_swing_note_ms() : null,
      })), (error) => postMessage(GolfMessage.failed({ message: error.message })));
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
