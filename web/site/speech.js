// What a screen reader hears: each thing the program says (the rows at a
// key wait, a character typed or taken out) becomes one entry of the live
// region. The program decides what is said and when; the page only voices
// it. An entry is one text, its lines the screen's rows in reading order:
// a screen reader speaks the elements added to a live region as separate
// messages, and not always in the order they came in.
"use strict";

(() => {
  // Kept in the live region: enough to read back the last few screens.
  const keptEntries = 50;

  // A character typed or erased, as the entry says it: a screen reader
  // names a character standing alone ("dot"), but drops a blank as empty.
  const character = (c) => (c === " " ? "space" : c);

  class Speech {
    constructor(region) {
      this.region = region;
      this.odd = false;
    }

    say(kind, lines) {
      const entry = document.createElement("p");
      // A screen reader may take a text that is the same as the last one for
      // the same message again, and drop it (Orca does: a letter typed twice,
      // a view shown again). Every other entry ends in a blank, which is not
      // said.
      this.odd = !this.odd;
      const text = kind === "screen" ? lines.join("\n") : character(lines[0]);
      entry.textContent = this.odd ? `${text} ` : text;
      this.region.appendChild(entry);
      while (this.region.childElementCount > keptEntries) {
        this.region.firstElementChild.remove();
      }
    }
  }

  globalThis.golfSpeech = { Speech };
})();
