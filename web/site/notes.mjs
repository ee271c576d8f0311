// The notes in a recording of the rendered audio: where each sounds, how
// long, and at what pitch (from its zero crossings).

// A note ends where the wave stays this quiet for this long.
const quiet = 0.01;
const quietSamples = 0.0008;  // seconds

export function findNotes({ rate, samples }) {
  const notes = [];
  const minQuiet = Math.round(quietSamples * rate);
  let i = 0;
  while (i < samples.length) {
    while (i < samples.length && Math.abs(samples[i]) < quiet) ++i;
    if (i >= samples.length) break;
    const start = i;
    let last = i;
    let still = 0;
    for (; i < samples.length; ++i) {
      if (Math.abs(samples[i]) >= quiet) {
        last = i;
        still = 0;
      } else if (++still >= minQuiet) {
        break;
      }
    }
    notes.push(measure(samples, rate, start, last + 1));
  }
  return notes;
}

function measure(samples, rate, start, end) {
  // Rising zero crossings, placed between samples.
  const rising = [];
  for (let i = start + 1; i < end; ++i) {
    const a = samples[i - 1];
    const b = samples[i];
    if (a < 0 && b >= 0) rising.push(i - 1 + a / (a - b));
  }
  let frequency = 0;
  if (rising.length >= 2) {
    frequency = ((rising.length - 1) * rate) / (rising[rising.length - 1] - rising[0]);
  }
  // The steadiness: the lowest peak of any 0.3 ms inside the note (its edges
  // left out) against the note's peak; a dip or a break shows as a low one.
  const window = Math.max(1, Math.round(0.0003 * rate));
  const edge = Math.round(0.0006 * rate);
  let peak = 0;
  for (let i = start; i < end; ++i) peak = Math.max(peak, Math.abs(samples[i]));
  let lowest = peak;
  for (let w = start + edge; w + window <= end - edge; w += window) {
    let high = 0;
    for (let i = w; i < w + window; ++i) high = Math.max(high, Math.abs(samples[i]));
    lowest = Math.min(lowest, high);
  }
  return {
    steadiness: peak > 0 ? lowest / peak : 0,
    startMs: (start * 1000) / rate,
    lengthMs: ((end - start) * 1000) / rate,
    frequency,
  };
}

// The run of meter notes in `notes` that begins with note `first` of the
// ladder and rises a semitone a step: the notes as found, in order.
// The longest such run. `pitchOf(n)` is the game's frequency of note n.
export function ladderFrom(notes, first, pitchOf) {
  let best = [];
  for (let begin = 0; begin < notes.length; ++begin) {
    const run = [];
    for (let i = begin, note = first; i < notes.length; ++i, ++note) {
      const want = pitchOf(note);
      if (Math.abs(notes[i].frequency - want) / want >= 0.02) break;
      run.push({ ...notes[i], note });
    }
    if (run.length > best.length) best = run;
  }
  return best;
}
