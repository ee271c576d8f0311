// The screen kept awake while a program runs, where the browser can (the
// Screen Wake Lock API, on a secure origin); a lock the browser let go
// when the page was hidden is taken again when it is shown.
"use strict";

(() => {
  class Awake {
    constructor() {
      this.wanted = false;
      this.lock = null;
      document.addEventListener("visibilitychange", () => {
        if (this.wanted && document.visibilityState === "visible") this.take();
      });
    }

    get available() {
      return typeof navigator.wakeLock?.request === "function";
    }

    async take() {
      if (!this.available || this.lock) return;
      try {
        this.lock = await navigator.wakeLock.request("screen");
        this.lock.addEventListener("release", () => { this.lock = null; });
      } catch (error) {
        this.lock = null;  // refused (battery saver, a hidden page)
      }
    }

    start() {
      this.wanted = true;
      return this.take();
    }

    stop() {
      this.wanted = false;
      if (this.lock) this.lock.release();
      this.lock = null;
    }
  }

  globalThis.golfAwake = new Awake();
})();
