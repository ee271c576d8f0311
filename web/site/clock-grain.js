// How finely this browser tells the time: the step of performance.now()
// and of the keys' event time stamps. A meter takes the note that was
// heard when the key was pressed by comparing the two; a browser that
// rounds its clock (to 16.7 or 100 ms, against fingerprinting) makes
// notes share a time stamp, and the note taken is then a neighbour of the
// one heard.
"use strict";

// The greatest step that every difference seen is a whole number of, to
// within the rounding of the times themselves.
class ClockStep {
  constructor() {
    this.last = null;
    this.step = 0;    // 0: no difference seen yet
    this.steps = 0;   // the differences seen
  }

  add(ms) {
    const last = this.last;
    this.last = ms;
    if (last === null || ms === last) return;
    this.step = ClockStep.common(this.step, Math.abs(ms - last));
    this.steps += 1;
  }

  static common(a, b) {
    const tolerance = 0.002;  // a time stamp's own rounding, in ms
    let [x, y] = a > b ? [a, b] : [b, a];
    while (y > tolerance) {
      let r = x % y;
      if (y - r <= tolerance) r = 0;
      [x, y] = [y, r];
    }
    return x;
  }
}

class ClockGrain {
  constructor() {
    this.now = new ClockStep();
    this.stamps = new ClockStep();
    // The coarsest step at which the meters still take the note heard: a
    // quarter of a swing meter's note, as the program's module tells it.
    this.limitMs = null;
    this.measuring = null;
    this.measured = false;
    this.stillForMs = 0;   // how long the clock stood still while measured
    this.coarse = false;
    this.onChange = null;  // (coarse, stepMs): the verdict, and the step
  }

  // The swing meter's note, `ms` long.
  swingNote(ms) {
    this.limitMs = ms / 4;
    this.judge();
  }

  // The step of performance.now(), read at every turn of the event loop
  // until it has stepped three times (a long task may hold two readings
  // apart: one difference alone tells little), or stood still for `forMs`
  // as the browser's timers count it (they keep real time, whatever the
  // clock shows), or at most `atMostMs`. On a loaded machine the turns a
  // timer gives can fall two steps apart again and again, so that every
  // difference shows twice the step: for the first `closeForMs` the
  // readings follow each other as fast as the loop turns (a message to
  // itself, which the timers' clamp of 4 ms does not hold back), and a
  // step is seen whole within any slice of time the page is given; and a
  // step that still looks coarse is read ten times before it is believed.
  measure(forMs = 250, atMostMs = 2000, closeForMs = 30) {
    if (this.measuring) return this.measuring;
    this.measuring = new Promise((resolve) => {
      let readings = 0;
      let waited = false;
      let done = false;
      const fine = () => this.limitMs !== null && this.now.step <= this.limitMs;
      const decided = () => this.now.steps >= (fine() ? 3 : 10) || (waited && this.now.steps === 0 && readings >= 2);
      const channel = new MessageChannel();
      let close = true;
      const closeEnd = setTimeout(() => { close = false; }, closeForMs);
      const finish = () => {
        done = true;
        clearTimeout(waiting);
        clearTimeout(last);
        clearTimeout(closeEnd);
        channel.port1.close();
        this.measured = true;
        if (this.now.steps === 0) this.stillForMs = forMs;
        this.judge();
        resolve();
      };
      const waiting = setTimeout(() => {
        waited = true;
        if (decided()) finish();
      }, forMs);
      const last = setTimeout(finish, atMostMs);
      const read = () => {
        if (done) return;
        readings += 1;
        this.now.add(performance.now());
        if (decided()) finish();
        else if (close) channel.port2.postMessage(0);
        else setTimeout(read, 0);
      };
      channel.port1.onmessage = read;
      read();
    });
    return this.measuring;
  }

  // A key's event time stamp (on any clock: only its differences count),
  // and performance.now() as it arrives.
  stamped(timeStamp) {
    this.stamps.add(timeStamp);
    this.now.add(performance.now());
    if (this.now.steps > 0) this.stillForMs = 0;
    this.judge();
  }

  // The coarser step of the two; 0 when the clock has not been seen to
  // move (it stood still for `stillForMs`).
  stepMs() { return Math.max(this.now.step, this.stamps.step); }

  judge() {
    const limit = this.limitMs;
    if (limit === null) return;
    const nowCoarse = this.measured && (this.stillForMs > 0 || this.now.step > limit);
    // Time stamps in whole ms share a factor now and then: they are judged
    // by several differences.
    const stampsCoarse = this.stamps.steps >= 6 && this.stamps.step > limit;
    const coarse = nowCoarse || stampsCoarse;
    if (!coarse && !this.coarse) return;
    this.coarse = coarse;
    if (this.onChange) this.onChange(coarse, this.stepMs());
  }
}
