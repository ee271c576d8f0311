// The page's audio: what only the main thread can do. It makes the
// AudioContext on the first gesture and starts it again from a key or tap
// once the browser has suspended it, decodes the samples and hands them to
// the note renderer (notes-worklet.js) as PCM, gives the program's worker a
// port to that renderer, and measures which audio frame is heard when (the
// output timestamp) for the worker. In a long silence the page suspends the
// context itself (a running output costs the renderer a few per cent of a
// core even in silence) until the next key or tap, or the next sound.
"use strict";

// The samples' index (beside them): the order the programs first play
// them in, and each one's files (Opus, and its WAV) and its WAV's frames
// and rate.
const sampleIndex = "samples/index.json";
// A browser with no sound output to start (no sound server where it needs
// one) keeps AudioContext.resume() waiting for ever: after this long the
// programs go on in silence, and take the sound should it come later.
const outputWaitMs = 2000;
// Samples on their way at once: few, so that on a slow link the first
// ones played are in first.
const samplesInFlight = 3;

class PageSound {
  constructor() {
    this.ctx = null;
    this.node = null;
    this.output = null;
    this.resuming = null;
    this.samples = null;  // name -> seconds, the WAV's own length
    this.onState = null;  // (playing, paused)
    this.indexed = null;  // the samples' index, once asked for
    // name -> the sample's file as it arrives ({data, kind: "opus" or
    // "wav"}), or null when it could not be fetched.
    this.arriving = new Map();
    // Suspended by the page in a silence, not by the browser: nothing is
    // paused for the player, and the worker holds its sounds until it is
    // woken with a fresh mapping.
    this.resting = false;
    this.onWoken = null;  // (running): the rest is over
    // Frames between the rendering and the output, as last measured: it
    // stands in while the output has not told its timestamp again (the
    // first few tens of ms after a resume).
    this.latencyFrames = 0;
    // A start of the output that has waited longer than outputWaitMs: the
    // page is silent, not paused, until the context runs.
    this.noOutput = false;
    this.outputLate = null;  // resolves once a start has waited that long
  }

  // An AudioWorklet needs a secure origin (HTTPS or localhost).
  static available() {
    return globalThis.isSecureContext && typeof AudioWorkletNode === "function";
  }

  // Made on the page's first gesture, as the browser asks.
  async start() {
    if (!this.ctx) {
      const ctx = new AudioContext({ latencyHint: "interactive" });
      this.ctx = ctx;
      ctx.addEventListener("statechange", () => this.stateChanged());
      this.resume();
      try {
        await ctx.audioWorklet.addModule("notes-worklet.js");
        // (The renderer's scope loads none of the page's scripts: it is
        // handed the messages' tags.)
        this.node = new AudioWorkletNode(ctx, "golf-notes", {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { tags: GolfTag },
        });
        this.output = ctx.createGain();
        this.node.connect(this.output).connect(ctx.destination);
      } catch (error) {
        // Half made is not made: the next start tries again.
        this.ctx = null;
        this.node = null;
        ctx.close();
        throw error;
      }
      // Each sample is decoded as it comes in and handed to the renderer,
      // which tells the program's worker; the program plays its first
      // screen meanwhile.
      this.decodeSamples(ctx, this.node);
    }
    // The samples' lengths, for the program (none known without the index).
    await this.preload().catch(() => {});
    const resumed = this.resume();
    if (!this.noOutput) await Promise.race([resumed, this.outputLate]);
  }

  // The samples' index, then their files, fetched by order of first use
  // once `after` has settled (the program's module: the first screen needs
  // it, and no sample, so that nothing shares the link with it), while the
  // start screen shows: decoding them needs the context, which only the
  // start gesture makes. An index that failed is tried again by the next
  // start.
  preload(after = null) {
    if (!this.indexed) {
      this.indexed = (async () => {
        const url = new URL(sampleIndex, location.href);
        const index = await (await PageSound.fetchOk(url)).json();
        this.samples = Object.fromEntries(Object.entries(index.samples)
          .map(([name, sample]) => [name, sample.frames / sample.rate]));
        this.allIn = this.fetchInOrder(index, url, after);
        return index;
      })();
      this.indexed.catch(() => { this.indexed = null; });
    }
    return this.indexed;
  }

  // Every sample's file in (or failed): when the offline copy may be made
  // from the browser's cache.
  async arrived() {
    await this.preload();
    await this.allIn;
  }

  // Each sample's file is there to wait for at once, and fetched in its
  // turn once `after` has settled.
  async fetchInOrder(index, url, after) {
    const turns = index.order.map((name) => {
      let arrived = null;
      this.arriving.set(name, new Promise((resolve) => { arrived = resolve; }));
      return { name, arrived };
    });
    await Promise.resolve(after).catch(() => {});
    const next = () => {
      const turn = turns.shift();
      if (turn === undefined) return null;
      const file = new URL(index.samples[turn.name].opus, url);
      const fetched = PageSound.fetchOk(file).then((r) => r.arrayBuffer())
        .then((data) => ({ data, kind: "opus" }), (error) => {
          console.warn(`the sample ${turn.name} is missing: ${error.message}`);
          return null;
        });
      turn.arrived(fetched);
      return fetched.then(next);
    };
    const lanes = [];
    for (let i = 0; i < samplesInFlight; ++i) lanes.push(next());
    return Promise.all(lanes);
  }

  static async fetchOk(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url.pathname}: ${response.status} ${response.statusText}`);
    return response;
  }

  // Each sample to the renderer as it is decoded, in the order of first
  // use: its sound at the context's rate, or null for a missing one.
  async decodeSamples(ctx, node) {
    let index = null;
    try {
      index = await this.preload();
    } catch (error) {
      return;  // no index: the program knows of no sample, each is missing
    }
    for (const name of index.order) {
      const sample = index.samples[name];
      const pcm = await this.decoded(ctx, name, sample, new URL(sampleIndex, location.href));
      if (this.ctx !== ctx) return;  // a context made again decodes them again
      node.port.postMessage(GolfMessage.samples({ pcm: { [name]: pcm } }), pcm ? [pcm.buffer] : []);
    }
  }

  // The sample's sound, mono, as long as its WAV (whatever length the
  // decoder gives); its WAV where the browser cannot decode the Opus file;
  // null when neither can be had.
  async decoded(ctx, name, sample, indexUrl) {
    if (!this.arriving.has(name)) return null;
    let file = await this.arriving.get(name);
    if (!file) return null;
    // (Decoding detaches the bytes: a copy, for a context made again.)
    let buffer = await ctx.decodeAudioData(file.data.slice(0)).catch(() => null);
    if (!buffer && file.kind === "opus") {
      const wav = PageSound.fetchOk(new URL(sample.wav, indexUrl)).then((r) => r.arrayBuffer())
        .then((data) => ({ data, kind: "wav" }), () => null);
      this.arriving.set(name, wav);
      file = await wav;
      if (file) buffer = await ctx.decodeAudioData(file.data.slice(0)).catch(() => null);
    }
    if (!buffer) {
      console.warn(`the sample ${name} cannot be decoded`);
      return null;
    }
    const mono = new Float32Array(Math.round((sample.frames / sample.rate) * ctx.sampleRate));
    const frames = Math.min(mono.length, buffer.length);
    for (let c = 0; c < buffer.numberOfChannels; ++c) {
      const channel = buffer.getChannelData(c);
      for (let i = 0; i < frames; ++i) mono[i] += channel[i] / buffer.numberOfChannels;
    }
    return mono;
  }

  // Only a user's gesture may start a context again once the browser has
  // suspended it (a hidden tab, a device change): each key and tap asks.
  resume() {
    const ctx = this.ctx;
    if (!ctx || ctx.state === "closed") return Promise.resolve();
    if (ctx.state === "running" && !this.resting) return Promise.resolve();
    if (!this.resuming) {
      const rested = this.resting;
      let late = 0;
      this.outputLate = new Promise((resolve) => {
        late = setTimeout(() => {
          this.noOutput = true;
          this.stateChanged();
          resolve();
        }, outputWaitMs);
      });
      this.resuming = ctx.resume().catch(() => {}).then(() => (rested ? this.ticking() : false))
        .then((running) => {
          clearTimeout(late);
          this.resuming = null;
          if (!rested) {
            this.stateChanged();
            return;
          }
          this.resting = false;
          if (this.onWoken) this.onWoken(running);
          // Paused by the browser meanwhile: the player is told.
          if (!running) this.stateChanged();
        });
      this.stateChanged();
    }
    return this.resuming;
  }

  // In a long silence: suspends a running context (false when it is not
  // running, or already resting).
  rest() {
    const ctx = this.ctx;
    if (!ctx || ctx.state !== "running" || this.resuming || this.resting) return false;
    this.resting = true;
    ctx.suspend().catch(() => {});
    return true;
  }

  // True once the context runs and its clock has moved on: a mapping taken
  // then is of the running output, not of the one that stopped.
  async ticking() {
    const ctx = this.ctx;
    const stopped = ctx.currentTime;
    for (let tries = 0; tries < 200; ++tries) {
      if (ctx.state !== "running") return false;
      if (ctx.currentTime > stopped) return true;
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
    return false;
  }

  // Sound goes on the audio clock while the context runs or is being
  // started again; otherwise the program keeps its timing in silence.
  plays() {
    const ctx = this.ctx;
    return Boolean(ctx) && (ctx.state === "running" || (Boolean(this.resuming) && !this.noOutput));
  }

  paused() {
    const ctx = this.ctx;
    return Boolean(ctx) && !this.noOutput && ctx.state !== "running" && ctx.state !== "closed";
  }

  stateChanged() {
    if (this.ctx && this.ctx.state === "running") this.noOutput = false;
    if (this.onState) this.onState(this.plays(), this.paused());
  }

  // A key pressed `at` (ms since the epoch) stops the meter: straight to
  // the renderer, which drops the meter's notes after the one it takes.
  stopAt(at) {
    if (this.node) this.node.port.postMessage(GolfMessage.stop({ at }));
  }

  // A port on which the program's worker talks to the renderer directly.
  programPort() {
    const channel = new MessageChannel();
    this.node.port.postMessage(GolfMessage.program({ port: channel.port1 }), [channel.port1]);
    return channel.port2;
  }

  // Which frame is heard and which rendered at this moment (ms since the
  // epoch). Before the output has told anything, the rendering stands in.
  mapping() {
    const ctx = this.ctx;
    const now = performance.now();
    const rate = ctx.sampleRate;
    const renderFrame = ctx.currentTime * rate;
    const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    let outputFrame = renderFrame - this.latencyFrames;
    // A stamp from before a suspension would put the output ahead of the
    // rendering.
    if (stamp && stamp.performanceTime > 0 && stamp.contextTime > 0) {
      const stamped = (stamp.contextTime + (now - stamp.performanceTime) / 1000) * rate;
      if (stamped <= renderFrame) {
        outputFrame = stamped;
        this.latencyFrames = renderFrame - stamped;
      }
    }
    return { pageMs: performance.timeOrigin + now, outputFrame, renderFrame };
  }

  // The page time (ms since the epoch) at which `frame` is heard.
  heardAt(frame) {
    const m = this.mapping();
    return m.pageMs + ((frame - m.outputFrame) / this.ctx.sampleRate) * 1000;
  }
}
