// Beside the screen (below it on a narrow one): the visible meter and the
// name of the sample playing (the status line below them is status.js's).
"use strict";

class SidePanel {
  constructor(document) {
    this.meterElement = document.getElementById("meter");
    this.meterFill = document.getElementById("meter-fill");
    this.meterLabel = document.getElementById("meter-label");
    this.sampleElement = document.getElementById("sample");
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
}
