// The sound scheduler of the program's worker (worker.js loads it): the
// notes and samples the program plays, put on the audio clock and sent to
// the note renderer (notes-worklet.js) ahead of their time, and the times
// the program reads back, the tone lead and the instant a note is heard.
"use strict";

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
// While sounds are scheduled the page is asked for a new mapping this often.
const mappingAgeMs = 400;
// A sample still on its way when it is played is waited for this long at
// most; then the program goes on as without it.
const sampleWaitMs = 5000;

// The worker's clock (performance.now()) and the page's, ms since the
// epoch: the two threads' clocks start from different origins.
const toPage = (ms) => ms + performance.timeOrigin;
const fromPage = (epochMs) => epochMs - performance.timeOrigin;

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
    this.samples = new Map();  // name -> seconds, the WAV's own length
    // The samples the renderer has (true) or never will (false), and the
    // plays waiting for one, name -> [resolve].
    this.samplesIn = new Map();
    this.waitingFor = new Map();
    this.metering = false;  // a meter runs: its tones are marked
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
      const message = event.data;
      // A note reached the renderer too late or too early: the mapping
      // the run kept no longer holds.
      if (message.t === GolfTag.off) this.run = null;
      else if (message.t === GolfTag.sampleIn) this.sampleIn(message.name, message.ok);
    };
  }

  sampleIn(name, ok) {
    this.samplesIn.set(name, ok);
    const waiting = this.waitingFor.get(name) || [];
    this.waitingFor.delete(name);
    for (const resolve of waiting) resolve(ok);
  }

  // Resolves true once the sample is in the renderer, false when it is
  // missing or has not come within the wait.
  sampleThere(name) {
    if (this.samplesIn.has(name)) return Promise.resolve(this.samplesIn.get(name));
    this.post(GolfMessage.sampleWaited({ name }));
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(false), sampleWaitMs);
      const waiting = this.waitingFor.get(name) || [];
      waiting.push((ok) => {
        clearTimeout(timer);
        resolve(ok);
      });
      this.waitingFor.set(name, waiting);
    }).then((ok) => {
      this.post(GolfMessage.sampleWaited({ name: null }));
      return ok;
    });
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

  // The program reckons the tone clock: a tone comes with its start, its
  // end and its length in counts (for the log).
  tone(frequency, startMs, endsAtMs, counts) {
    if (!this.plays()) return;
    this.quietFromMs = Math.max(this.quietFromMs, endsAtMs + schedulingLeadSeconds * 1000);
    if (this.resting) {
      this.hold(() => this.tone(frequency, startMs, endsAtMs, counts));
      return;
    }
    const run = this.liveRun();
    let start = this.toFrame(startMs, run.offset);
    let end = this.toFrame(endsAtMs, run.offset);
    start = Math.min(Math.max(start, run.end, this.renderFrameNow() + 1), this.latestStart(startMs));
    // Back to back with the tone before (the two ends computed apart can
    // differ by a rounding).
    if (Math.abs(start - run.end) < 2) start = run.end;
    if (end < start) end = start;
    run.end = end;
    // While a meter runs, its notes say when they are heard (as the program
    // reckons it), so that the renderer can place a key among them.
    const heard = this.metering ? toPage(this.audibleTime(startMs)) : undefined;
    const note = GolfMessage.tone({ frequency, start: Math.round(start), end: Math.round(end), heard });
    if (frequency > 0 && note.end > note.start) this.port.postMessage(note);
    if (this.log) this.post(GolfMessage.sound({ sound: { ...note, counts, at: this.renderFrameNow() } }));
  }

  // A meter begins (its cues first) or has stopped; each of its notes
  // tells again that it runs (after the leave question, say).
  meterRuns(runs) {
    const stopped = this.metering && !runs;
    this.metering = runs;
    if (stopped && this.port) this.port.postMessage(GolfMessage.sweepEnded());
  }

  // A key the program takes, pressed `at` (ms since the epoch): while a
  // meter runs, the renderer drops its notes after the one the key takes
  // (the page has told it too, unless its main thread did not know of the
  // meter).
  keyTaken(at) {
    if (this.metering && this.port) this.port.postMessage(GolfMessage.stop({ at }));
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

  // Resolves at the sample's end (its WAV's length, whatever the decoder
  // made of it); false when there is no such sample. With the sound paused
  // it takes its time in silence. A sample still on its way is waited for
  // first (the page says so); one that is missing, or did not come, is not
  // played: the program goes on at once, as the terminal's does when its
  // player finds no file.
  async playSample(name) {
    const seconds = this.samples.get(name);
    if (seconds === undefined) return false;
    if (!this.plays()) {
      return new Promise((resolve) => setTimeout(() => resolve(true), seconds * 1000));
    }
    if (!(await this.sampleThere(name))) return false;
    return this.scheduleSample(name, seconds);
  }

  scheduleSample(name, seconds) {
    // (Paused while it was waited for.)
    if (!this.plays()) {
      return new Promise((resolve) => setTimeout(() => resolve(true), seconds * 1000));
    }
    this.quietFromMs = Math.max(this.quietFromMs, performance.now() + seconds * 1000);
    if (this.resting) return new Promise((resolve) => this.hold(() => resolve(this.scheduleSample(name, seconds))));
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
