// The page's half of the browser backend: the 80x25 rows, the keyboard and
// the gamepad button, the Web Audio tones and samples, the stored files and
// the start and end of a program. The module (golf.js) calls `golfHost`.
"use strict";

// How far ahead of the clock a tone is put on the audio clock: a page's
// timers wake late (clamping, garbage collection, layout), and a late
// wake-up must neither shorten nor move a note.
const schedulingLeadSeconds = 0.05;
// However late the output itself is, what is scheduled lies at least this
// far ahead of the rendering, so that a tone handed over late (up to
// toneLeadMs) still goes where it belongs and the sweep keeps its length.
const headroomSeconds = 0.03;
// The level of a square wave: loud enough, not harsh.
const toneLevel = 0.12;
// Each edge of a tone is ramped over this long, so that it does not click.
const edgeSeconds = 0.0005;
const storagePrefix = "kavrin:";

class GolfHost {
  constructor() {
    this.module = null;
    this.rows = [];
    this.cursor = null;
    this.waiter = null;
    this.buttonLatched = false;
    this.padsConnected = 0;
    this.padWasPressed = false;
    this.audio = null;
    this.output = null;
    this.chain = null;
    this.samples = new Map();
    this.served = new Map();
    this.meterShown = false;
    this.meterTimers = new Set();
    this.running = false;
    this.wakeChannel = new MessageChannel();
    this.wakeChannel.port1.onmessage = () => {
      const arm = this.pendingArm;
      this.pendingArm = null;
      if (arm) arm();
    };
    this.onEnded = null;
    this.toneLog = null;  // [{frequency, start, end}] on the audio clock, when asked
  }

  // --- Screen -------------------------------------------------------------
  attachScreen(screen) {
    this.screen = screen;
    screen.textContent = "";
    this.rows = [];
    for (let r = 0; r < 25; ++r) {
      const row = document.createElement("div");
      row.className = "row";
      row.textContent = " ".repeat(80);
      screen.appendChild(row);
      this.rows.push(row);
    }
    this.cursor = document.createElement("div");
    this.cursor.className = "cursor";
    this.cursor.setAttribute("aria-hidden", "true");
    screen.appendChild(this.cursor);
  }

  drawRow(row, text, attributes) {
    const element = this.rows[row - 1];
    if (!element) return;
    GolfCells.fillRow(element, String.fromCharCode.apply(null, text), attributes);
  }

  placeCursor(row, column, visible) {
    if (!this.cursor) return;
    this.cursor.style.setProperty("--row", row - 1);
    this.cursor.style.setProperty("--column", column - 1);
    this.cursor.hidden = !visible;
  }

  // The rows as text, for tests and for copying.
  rowText(row) {
    return this.rows[row - 1] ? this.rows[row - 1].textContent : "";
  }

  // --- Keys and the button ---------------------------------------------------
  keyDown(event) {
    if (!this.running || !this.module) return;
    if (event.isComposing || event.key === "Dead") return;
    const buffer = this.module._golf_key_buffer();
    this.module.stringToUTF8(event.key, buffer, 64);
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                      (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0) |
                      (event.getModifierState("AltGraph") ? 16 : 0);
    if (this.module._golf_key_down(modifiers, event.timeStamp)) {
      event.preventDefault();
      this.wake();
    }
  }

  takeButtonLatch() {
    const latched = this.buttonLatched;
    this.buttonLatched = false;
    return latched;
  }

  // The Gamepad API has no button events: the pads are looked at once a
  // frame, and only while one is connected.
  gamepadsChanged() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    this.padsConnected = Array.from(pads).filter((pad) => pad).length;
    if (this.padsConnected > 0 && !this.padFrame) {
      const look = () => {
        this.padFrame = 0;
        let pressed = false;
        for (const pad of navigator.getGamepads()) {
          if (pad && pad.buttons.length > 0 && pad.buttons[0].pressed) pressed = true;
        }
        if (pressed && !this.padWasPressed) {
          this.buttonLatched = true;
          this.wake();
        }
        this.padWasPressed = pressed;
        if (this.padsConnected > 0) this.padFrame = requestAnimationFrame(look);
      };
      this.padFrame = requestAnimationFrame(look);
    }
  }

  waitForKey(deadlineMs) {
    return new Promise((resolve) => {
      const waiter = { resolve, timer: 0 };
      this.waiter = waiter;
      if (deadlineMs < 0) return;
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
    waiter.resolve();
  }

  // --- Audio --------------------------------------------------------------
  // Made on the page's first gesture, as the browser asks.
  startAudio() {
    if (!this.audio) {
      this.audio = new AudioContext({ latencyHint: "interactive" });
      this.output = this.audio.createGain();
      this.output.connect(this.audio.destination);
    }
    return this.audio.resume();
  }

  // Audio time = page time (s) + offset. The offset comes from the output
  // timestamp (which already describes the sample now at the output) and is
  // kept for a whole run of tones, so that their lengths are exact on the
  // audio clock and a sweep does not drift.
  currentOffset() {
    const ctx = this.audio;
    const stamp = this.outputStamp();
    const nowSeconds = performance.now() / 1000;
    let offset;
    if (stamp) {
      offset = stamp.contextTime - stamp.performanceTime / 1000;
    } else {
      offset = ctx.currentTime - nowSeconds;
    }
    // What is scheduled must still lie ahead of the rendering.
    const earliest = ctx.currentTime + headroomSeconds - schedulingLeadSeconds - nowSeconds;
    return Math.max(offset, earliest);
  }

  // Where the sample now at the output stands on both clocks, once the
  // output has begun to tell.
  outputStamp() {
    const ctx = this.audio;
    const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    return stamp && stamp.performanceTime > 0 && stamp.contextTime > 0 ? stamp : null;
  }

  toAudio(ms, offset) { return ms / 1000 + offset + schedulingLeadSeconds; }

  tone(frequency, endsAtMs, counts) {
    const ctx = this.audio;
    if (!ctx) return;
    const chain = this.liveChain();
    const countMs = 2048 * 1000 / 1193182;
    const startMs = endsAtMs - counts * countMs;
    let start = this.toAudio(startMs, chain.offset);
    let end = this.toAudio(endsAtMs, chain.offset);
    start = Math.max(start, chain.end, ctx.currentTime + 0.002);
    // Back to back with the tone before (the two ends computed apart can
    // differ by a rounding).
    if (Math.abs(start - chain.end) < 1e-4) start = chain.end;
    if (end < start) end = start;
    if (this.toneLog) this.toneLog.push({ frequency, start, end });
    const sounds = frequency > 0 && end > start;
    if (sounds) {
      const ramp = Math.min(edgeSeconds, (end - start) / 2);
      let voice = chain.voice;
      if (voice && chain.sounding && start === chain.end) {
        // Straight after a sounding tone: the wave goes on at the new
        // frequency, without a jump in its phase or falling silent.
        voice.oscillator.frequency.setValueAtTime(frequency, start);
        voice.gain.gain.cancelScheduledValues(voice.fallFrom);
        voice.gain.gain.setValueAtTime(toneLevel, voice.fallFrom);
      } else {
        // After a silence, a wave of its own. A change to a parameter
        // that is being rendered can hold it at its value for a whole
        // render block (the browser's audio thread does not wait for the
        // page), which would fill a short gap between two notes with
        // sound; this wave's changes are all made before it sounds.
        voice = this.newVoice(frequency, start);
        voice.gain.gain.setValueAtTime(0, start);
        voice.gain.gain.linearRampToValueAtTime(toneLevel, start + ramp);
        chain.voice = voice;
      }
      voice.gain.gain.setValueAtTime(toneLevel, end - ramp);
      voice.gain.gain.linearRampToValueAtTime(0, end);
      voice.fallFrom = end - ramp;
      voice.oscillator.stop(end + 0.01);
    }
    chain.sounding = sounds;
    chain.end = end;
  }

  // The run of tones still going (or just ended), whose offset the next
  // tone keeps.
  chainRunning() {
    return this.chain && this.chain.end + 0.25 > this.audio.currentTime;
  }

  runOffset() {
    return this.chainRunning() ? this.chain.offset : this.currentOffset();
  }

  // A run of tones on one mapping of the page's clock to the audio clock.
  liveChain() {
    if (this.chainRunning()) return this.chain;
    this.chain = { offset: this.currentOffset(), end: 0, sounding: false, voice: null };
    return this.chain;
  }

  // A square wave at `frequency` from `start`, silent until its gain is
  // raised; it goes once stopped.
  newVoice(frequency, start) {
    const oscillator = this.audio.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = frequency;
    const gain = this.audio.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(this.output);
    oscillator.onended = () => {
      oscillator.disconnect();
      gain.disconnect();
    };
    oscillator.start(start);
    return { oscillator, gain, fallFrom: 0 };
  }

  // How late (ms) a tone may be handed over and still start where it was
  // asked to: what lies between the rendering and where the page's clock
  // now falls on the audio clock, less a margin for the call itself.
  toneLeadMs() {
    const ctx = this.audio;
    if (!ctx) return 0;
    const ahead = this.toAudio(performance.now(), this.runOffset()) - ctx.currentTime;
    return Math.max(0, (ahead - 0.004) * 1000);
  }

  // When a sound played at `playedMs` is heard: its time on the audio clock
  // brought back to the page clock through the output timestamp.
  audibleTime(playedMs) {
    const ctx = this.audio;
    if (!ctx) return playedMs;
    const audioTime = this.toAudio(playedMs, this.runOffset());
    const stamp = this.outputStamp();
    if (stamp) {
      return stamp.performanceTime + (audioTime - stamp.contextTime) * 1000;
    }
    return playedMs + schedulingLeadSeconds * 1000;
  }

  async loadSamples(base) {
    const names = await (await fetch(`${base}/index.json`)).json();
    await Promise.all(names.map(async (name) => {
      const data = await (await fetch(`${base}/${name}.wav`)).arrayBuffer();
      this.samples.set(name, await this.audio.decodeAudioData(data));
    }));
  }

  // Resolves at the sample's end; false when there is no such sample.
  playSample(name) {
    const buffer = this.samples.get(name);
    if (!buffer || !this.audio) return Promise.resolve(false);
    return new Promise((resolve) => {
      const source = this.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(this.output);
      const offset = this.chain ? this.chain.offset : this.currentOffset();
      const start = Math.max(this.toAudio(performance.now(), offset),
                             this.chain ? this.chain.end : 0,
                             this.audio.currentTime + 0.002);
      if (this.chain) {
        this.chain.end = start + buffer.duration;
        this.chain.sounding = false;
      }
      source.onended = () => {
        source.disconnect();
        resolve(true);
      };
      source.start(start);
    });
  }

  // --- The visible meter -----------------------------------------------------
  meterNote(ladder, note, audibleAtMs) {
    if (!this.meterShown || !this.meterElement) return;
    const [low, high] = ladder === 0 ? [25, 75] : [0, 80];
    const show = () => {
      this.meterElement.hidden = false;
      this.meterElement.dataset.ladder = ladder === 0 ? "swing" : "putt";
      this.meterFill.style.height = `${(100 * (note - low)) / (high - low)}%`;
      this.meterLabel.textContent = String(note);
    };
    const delay = audibleAtMs - performance.now();
    if (delay <= 0) {
      show();
      return;
    }
    const timer = setTimeout(() => {
      this.meterTimers.delete(timer);
      show();
    }, delay);
    this.meterTimers.add(timer);
  }

  meterStopped() {
    for (const timer of this.meterTimers) clearTimeout(timer);
    this.meterTimers.clear();
    if (this.meterElement) this.meterElement.hidden = true;
  }

  samplePlaying(name) {
    if (!this.meterShown || !this.sampleElement) return;
    this.sampleElement.textContent = name ? `\u266a ${name}` : "";
  }

  // --- Files ------------------------------------------------------------------
  // Each file is one storage key, written whole: two tabs share them as two
  // programs share the directory, and one never reverts the other's file.
  readFile(name) {
    const key = storagePrefix + name.toLowerCase();
    let stored = null;
    try {
      stored = localStorage.getItem(key);
    } catch (error) {
      stored = null;
    }
    if (stored !== null) return stored;
    const served = this.served.get(name.toLowerCase());
    return served === undefined ? null : served;
  }

  writeFile(name, content) {
    try {
      localStorage.setItem(storagePrefix + name.toLowerCase(), content);
      return null;
    } catch (error) {
      return `the browser's storage refused it (${error.name}: ${error.message})`;
    }
  }

  async loadServedFile(url, name) {
    const response = await fetch(url);
    if (!response.ok) return;
    const bytes = new Uint8Array(await response.arrayBuffer());
    let text = "";
    for (let i = 0; i < bytes.length; i += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    }
    this.served.set(name, text);
  }

  // --- A program's run ------------------------------------------------------
  async run(program) {
    this.module = await createGolfModule({
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    });
    this.running = true;
    this.module.callMain([program]);
  }

  programEnded(failed, message) {
    this.running = false;
    this.meterStopped();
    if (this.onEnded) this.onEnded(failed, message);
  }
}

const golfHost = new GolfHost();
globalThis.golfHost = golfHost;
