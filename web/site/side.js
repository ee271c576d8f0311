// Beside the screen (below it on a narrow one): the visible meter, the
// name of the sample playing and the sound's status line.
"use strict";

class SidePanel {
  constructor(document) {
    this.meterElement = document.getElementById("meter");
    this.meterFill = document.getElementById("meter-fill");
    this.meterLabel = document.getElementById("meter-label");
    this.sampleElement = document.getElementById("sample");
    this.statusElement = document.getElementById("status");
    this.meterShown = false;
    this.meterTimers = new Set();
  }

  // Note `note` of the swing (0) or putt (1) ladder, shown when it is heard
  // (`audibleAtMs` on this page's clock).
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

  // `offers`: [{label, fileName, text}], each a link after the text that
  // saves `text` as the file `fileName`, in UTF-8.
  status(text, offers = []) {
    const element = this.statusElement;
    if (!element) return;
    if (offers.length === 0 && element.children.length === 0) {
      if (element.textContent !== text) element.textContent = text;
      return;
    }
    for (const link of element.querySelectorAll("a[href^='blob:']")) URL.revokeObjectURL(link.href);
    element.textContent = text;
    for (const { label, fileName, text: content } of offers) {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([content], { type: "text/plain;charset=utf-8" }));
      link.download = fileName;
      link.textContent = label;
      element.append(" ", link);
    }
  }
}
