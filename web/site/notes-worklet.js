// The meters' notes and the samples, rendered on the audio thread from a
// schedule the program's worker sends ahead over a port: each tone a span
// of frames (start, end) at a pitch, each sample a start frame. A span's
// frames are fixed when it is sent and never move. The square wave's
// phase runs on from one tone to the next, as the terminal's renderer does
// it, so back-to-back notes join without a click; it is high for the first
// half of each cycle. Its messages are those of protocol.js, whose tags
// the page hands over as it makes the node: this scope loads no script of
// the page's.
//
// A key that stops a meter is told here at once, by the page's main thread
// as it handles the keydown (and by the program's worker as it takes it):
// the meter's notes already sent (each marked with when it is heard) that
// are heard after the note the key takes (the one heard when it was
// pressed, as the program reckons it) are dropped, so that the sweep ends
// on that note, which sounds to its end. The meter's cues are marked too;
// each stands alone, and a key among them drops nothing.
const toneLevel = 0.12;
// A note further ahead than this when it arrives was put by a mapping the
// audio clock has since fallen behind.
const furthestAheadSeconds = 0.5;
// A meter's notes follow one another within their own short gaps; a longer
// silence between two is a break (the leave question, a late wake-up) and
// a key after it is never given a note from before it.
const sweepBreakMs = 15;
// Enough of a sweep to place a key against.
const sweepKept = 256;
// A key this close before a note's start as heard may be given that note
// by the program (its reckoning of the instant heard may differ from the
// one the note was marked with by a fraction of this): that note stays.
const keyToleranceMs = 2;

class Notes extends AudioWorkletProcessor {
  constructor({ processorOptions: { tags } }) {
    super();
    this.tag = tags;
    this.tones = [];    // {start, end, frequency}, by start
    this.playing = [];  // {pcm, start}
    this.samples = new Map();
    this.phase = 0;     // in 1/sampleRate of a cycle
    this.program = null;
    // The meter's notes of this sweep, by when they are heard, and the
    // instant heard of the note a key took in it (null: none yet).
    this.sweep = [];
    this.sweepEnded = false;
    this.taken = null;
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.t === this.tag.samples) {
        for (const [name, pcm] of Object.entries(message.pcm)) {
          this.samples.set(name, pcm);
          this.tellSample(name);
        }
      } else if (message.t === this.tag.stop) {
        this.stop(message.at);
      } else if (message.t === this.tag.program) {
        this.program = message.port;
        this.program.onmessage = (e) => this.scheduled(e.data);
        for (const name of this.samples.keys()) this.tellSample(name);
      }
    };
  }

  // The program's worker waits for a sample until it is here.
  tellSample(name) {
    if (this.program) this.program.postMessage({ t: this.tag.sampleIn, name, ok: this.samples.get(name) !== null });
  }

  // A meter's note: the first of a sweep after the meter stopped or a
  // break (a cue is a sweep of its own); dropped when a key has already
  // taken an earlier one.
  meterNote(tone) {
    const last = this.sweep[this.sweep.length - 1];
    if (this.sweepEnded || !last || tone.heard - last.heard - ((last.end - last.start) / sampleRate) * 1000 > sweepBreakMs) {
      this.sweep = [];
      this.sweepEnded = false;
      this.taken = null;
    }
    if (this.taken !== null && tone.heard > this.taken) return false;
    this.sweep.push(tone);
    if (this.sweep.length > sweepKept) this.sweep.shift();
    return true;
  }

  // A key pressed `at`: the note heard then is taken (before the sweep's
  // first, the first), and every note of the sweep heard after it goes.
  stop(at) {
    if (this.sweep.length === 0) return;
    let taken = this.sweep[0];
    for (const tone of this.sweep) if (tone.heard <= at + keyToleranceMs) taken = tone;
    if (this.taken !== null && this.taken <= taken.heard) return;
    this.taken = taken.heard;
    this.tones = this.tones.filter((tone) => tone.heard === undefined || tone.heard <= taken.heard);
  }

  scheduled(message) {
    const now = currentFrame;
    if (message.start < now || message.start > now + furthestAheadSeconds * sampleRate) {
      this.program.postMessage({ t: this.tag.off, by: message.start - now });
    }
    if (message.t === this.tag.tone) {
      const tone = { start: message.start, end: message.end, frequency: message.frequency, heard: message.heard };
      if (tone.heard !== undefined && !this.meterNote(tone)) return;
      // A later tone takes over from one still sounding where it starts.
      const tones = this.tones;
      let i = tones.length;
      while (i > 0 && tones[i - 1].start > message.start) --i;
      tones.splice(i, 0, tone);
    } else if (message.t === this.tag.stop) {
      this.stop(message.at);
    } else if (message.t === this.tag.sweepEnded) {
      this.sweepEnded = true;
    } else if (message.t === this.tag.sample) {
      const pcm = this.samples.get(message.name);
      if (pcm) this.playing.push({ pcm, start: message.start });
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.tones.length === 0 && this.playing.length === 0) return true;
    const first = currentFrame;
    const frames = out.length;
    const tones = this.tones;
    const rate = sampleRate;
    for (let i = 0; i < frames; ++i) {
      const frame = first + i;
      while (tones.length > 1 && tones[1].start <= frame) tones.shift();
      const tone = tones.length > 0 && tones[0].start <= frame ? tones[0] : null;
      if (tone && frame < tone.end && tone.frequency > 0) {
        out[i] = 2 * this.phase < rate ? toneLevel : -toneLevel;
        this.phase = (this.phase + tone.frequency) % rate;
      }
    }
    while (tones.length > 0 && tones[0].end <= first + frames) tones.shift();
    for (let p = this.playing.length - 1; p >= 0; --p) {
      const { pcm, start } = this.playing[p];
      const from = Math.max(0, start - first);
      for (let i = from; i < frames; ++i) {
        const at = first + i - start;
        if (at >= pcm.length) break;
        out[i] += pcm[at];
      }
      if (first + frames - start >= pcm.length) this.playing.splice(p, 1);
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}
registerProcessor("golf-notes", Notes);
