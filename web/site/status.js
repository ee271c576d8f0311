// The page's status line beside the screen: one message at a time, the
// most important of those that hold. Each concern owns a slot, sets its
// message there while it holds and clears it once it no longer does; the
// line shows the message of the highest slot set.
"use strict";

// The slots, most important first.
const StatusSlot = Object.freeze({
  // The page cannot run here at all (no worker, no WebAssembly, a frame
  // that forbids them).
  cannotRun: "cannot-run",
  // What a control of the page did, just asked for; it goes at the
  // program's next key or start.
  control: "control",
  // Nothing is heard: no sound output, or none allowed.
  noSound: "no-sound",
  // The browser suspended the sound; a key or tap brings it back.
  paused: "paused",
  // The program waits for a sample still on its way (a few seconds at
  // most).
  sampleWait: "sample-wait",
  // A stored file was set aside, offered to keep.
  setAside: "set-aside",
  // The browser rounds its clock too coarsely for the meters.
  coarseClock: "coarse-clock",
  // The browser keeps nothing: the files live for this run.
  memoryOnly: "memory-only",
});

class StatusLine {
  // `element` the line, or null (a page without one).
  constructor(element) {
    this.element = element;
    this.messages = new Map();  // slot -> {text, offers}
    this.drawn = null;  // the message and the offers on the line
  }

  // `offers`: each one after the text, either a link that saves `text` as
  // the file `fileName` in UTF-8 ({label, fileName, text}) or a button
  // ({label, act}); one with `hidden()` true is left out.
  set(slot, text, offers = []) {
    this.messages.set(slot, { text, offers });
    this.render();
  }

  clear(slot) {
    if (this.messages.delete(slot)) this.render();
  }

  // The slot shown, or null.
  shown() {
    return Object.values(StatusSlot).find((slot) => this.messages.has(slot)) || null;
  }

  render() {
    const element = this.element;
    if (!element) return;
    const slot = this.shown();
    const { text, offers } = slot ? this.messages.get(slot) : { text: "", offers: [] };
    const showing = offers.filter((offer) => !(offer.hidden && offer.hidden()));
    // What is on the line already is left as it is, so that a screen
    // reader hears it once.
    const drawn = this.drawn;
    if (drawn && drawn.text === text && drawn.showing.length === showing.length &&
        drawn.showing.every((offer, i) => offer === showing[i])) return;
    this.drawn = { text, showing };
    element.dataset.slot = slot || "";
    for (const link of element.querySelectorAll("a[href^='blob:']")) URL.revokeObjectURL(link.href);
    element.textContent = text;
    for (const offer of showing) {
      let control;
      if (offer.act) {
        control = document.createElement("button");
        control.type = "button";
        control.addEventListener("click", () => offer.act());
      } else {
        control = document.createElement("a");
        control.href = URL.createObjectURL(new Blob([offer.text], { type: "text/plain;charset=utf-8" }));
        control.download = offer.fileName;
      }
      control.textContent = offer.label;
      element.append(" ", control);
    }
  }
}
