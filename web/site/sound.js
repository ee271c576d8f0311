// The page's audio: what only the main thread can do. It makes the
// AudioContext on the first gesture and starts it again from a key or tap
// once the browser has suspended it, decodes the samples and hands them to
// the note renderer (notes-worklet.js) as PCM, gives the program's worker a
// port to that renderer, and measures which audio frame is heard when (the
// output timestamp) for the worker. In a long silence the page suspends the
// context itself (a running output costs the renderer a few per cent of a
// core even in silence) until the next key or tap, or the next sound.
"use strict";

// The samples' names and files (beside it).
const sampleIndex = "samples/index.json";

class PageSound {
  constructor() {
    this.ctx = null;
    this.node = null;
    this.output = null;
    this.resuming = null;
    this.samples = null;  // name -> seconds
    this.onState = null;  // (playing, paused)
    this.fetched = null;  // name -> the file's bytes, once in
    // Suspended by the page in a silence, not by the browser: nothing is
    // paused for the player, and the worker holds its sounds until it is
    // woken with a fresh mapping.
    this.resting = false;
    this.onWoken = null;  // (running): the rest is over
    // Frames between the rendering and the output, as last measured: it
    // stands in while the output has not told its timestamp again (the
    // first few tens of ms after a resume).
    this.latencyFrames = 0;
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
        await this.loadSamples();
      } catch (error) {
        // Half made is not made: the next start tries again.
        this.ctx = null;
        this.node = null;
        ctx.close();
        throw error;
      }
    }
    await this.resume();
  }

  // The samples' bytes, fetched while the start screen shows: decoding
  // them needs the context, which only the start gesture makes. A fetch
  // that failed is tried again by the next start.
  preload() {
    if (!this.fetched) {
      this.fetched = (async () => {
        const index = new URL(sampleIndex, location.href);
        const files = await (await PageSound.fetchOk(index)).json();
        const bytes = await Promise.all(Object.values(files).map(
          async (file) => (await PageSound.fetchOk(new URL(file, index))).arrayBuffer()));
        return Object.fromEntries(Object.keys(files).map((name, i) => [name, bytes[i]]));
      })();
      this.fetched.catch(() => { this.fetched = null; });
    }
    return this.fetched;
  }

  static async fetchOk(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url.pathname}: ${response.status} ${response.statusText}`);
    return response;
  }

  async loadSamples() {
    const fetched = await this.preload();
    const pcm = {};
    this.samples = {};
    await Promise.all(Object.entries(fetched).map(async ([name, data]) => {
      // (Decoding detaches the bytes: a copy, for a context made again.)
      const buffer = await this.ctx.decodeAudioData(data.slice(0));
      const mono = new Float32Array(buffer.length);
      for (let c = 0; c < buffer.numberOfChannels; ++c) {
        const channel = buffer.getChannelData(c);
        for (let i = 0; i < mono.length; ++i) mono[i] += channel[i] / buffer.numberOfChannels;
      }
      pcm[name] = mono;
      this.samples[name] = buffer.duration;
    }));
    this.node.port.postMessage(GolfMessage.samples({ pcm }), Object.values(pcm).map((a) => a.buffer));
  }

  // Only a user's gesture may start a context again once the browser has
  // suspended it (a hidden tab, a device change): each key and tap asks.
  resume() {
    const ctx = this.ctx;
    if (!ctx || ctx.state === "closed") return Promise.resolve();
    if (ctx.state === "running" && !this.resting) return Promise.resolve();
    if (!this.resuming) {
      const rested = this.resting;
      this.resuming = ctx.resume().catch(() => {}).then(() => (rested ? this.ticking() : false))
        .then((running) => {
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
    return Boolean(ctx) && (ctx.state === "running" || Boolean(this.resuming));
  }

  paused() {
    const ctx = this.ctx;
    return Boolean(ctx) && ctx.state !== "running" && ctx.state !== "closed";
  }

  stateChanged() {
    if (this.onState) this.onState(this.plays(), this.paused());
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
