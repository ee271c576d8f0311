// What a screen reader hears: at each key wait, the text of the rows
// written since the last one, in reading order, added to a live region.
// A meter's screen is held until the meter has ended, so that speech never
// covers its notes; the echo of typed text is left to the screen reader's
// own echo of the typing.
"use strict";

(() => {
  // Kept in the live region: enough to read back the last few screens.
  const keptEntries = 50;

  // The characters read out: letters, digits and the signs of the game's
  // texts. Everything else (box and block characters, the pictures'
  // symbols) is a blank.
  const textCharacter = /[\p{L}\p{N} .,:;!?'"`<>()\/+\-=%&*#$@]/u;

  // A row as it is read: picture cells and runs of blanks left out, the
  // pieces with a letter or a digit kept.
  function spoken(rowText) {
    let plain = "";
    for (const c of rowText) plain += textCharacter.test(c) ? c : " ";
    return plain.split(/ {2,}/)
      .map((piece) => piece.trim())
      .filter((piece) => /[\p{L}\p{N}]/u.test(piece))
      .join(" ");
  }

  class Speech {
    constructor(region, rowText) {
      this.region = region;
      this.rowText = rowText;
      this.pending = 0;
      this.lastKind = null;
    }

    // Each time the program begins to wait.
    wanted(kind, rowsWritten) {
      this.pending |= rowsWritten;
      if (kind === "meter") return;  // held until the meter ends
      const typing = kind === "text" && this.lastKind === "text";
      this.lastKind = kind;
      if (typing) {
        this.pending = 0;
        return;
      }
      const lines = [];
      for (let row = 1; row <= 25; ++row) {
        if (!(this.pending & (1 << (row - 1)))) continue;
        const line = spoken(this.rowText(row));
        if (line) lines.push(line);
      }
      this.pending = 0;
      if (lines.length > 0) this.say(lines);
    }

    say(lines) {
      const entry = document.createElement("div");
      for (const line of lines) {
        const p = document.createElement("p");
        p.textContent = line;
        entry.appendChild(p);
      }
      this.region.appendChild(entry);
      while (this.region.childElementCount > keptEntries) {
        this.region.firstElementChild.remove();
      }
    }

    // A new run of the program starts with nothing held.
    reset() {
      this.pending = 0;
      this.lastKind = null;
    }
  }

  globalThis.golfSpeech = { Speech, spoken };
})();
