// Registers the service worker (sw.js) that keeps the site for offline
// play, and lets a waiting new version take over only when no program runs
// in any tab of the site: each running program holds a shared Web Lock,
// and the new version is let in under the same lock held exclusively, when
// it is free. A page that is not running a program then reloads into the
// new version; a running one keeps its build to the end.
"use strict";

const GolfUpdate = (() => {
  const lockName = "kavrin-program-running";
  const supported = "serviceWorker" in navigator && window.isSecureContext;
  let registration = null;
  let programRunning = false;
  let release = null;

  async function letInWaiting() {
    if (!registration || !registration.waiting || !navigator.locks) return false;
    return navigator.locks.request(lockName, { ifAvailable: true }, async (lock) => {
      if (!lock || !registration.waiting) return false;
      registration.waiting.postMessage("take-over");
      return true;
    });
  }

  // Held from a program's start to its end.
  function programStarted() {
    programRunning = true;
    if (!navigator.locks) return;
    // A browser that keeps nothing for the site refuses its locks too;
    // it keeps no service worker either, so there is nothing to hold off.
    navigator.locks.request(lockName, { mode: "shared" },
      () => new Promise((resolve) => { release = resolve; })).catch(() => {});
  }

  function programEnded() {
    programRunning = false;
    if (release) release();
    release = null;
    letInWaiting();
  }

  async function register(isLanding) {
    if (!supported) return;
    try {
      registration = await navigator.serviceWorker.register("sw.js");
      if (!registration) return;
    } catch (error) {
      console.warn(`offline play is not available: ${error.message}`);
      return;
    }
    const hadController = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadController && !programRunning) location.reload();
    });
    // The landing page lets a new version in as it loads; a program's page
    // only when its program ends.
    const check = () => { if (isLanding) letInWaiting(); };
    registration.addEventListener("updatefound", () => {
      const incoming = registration.installing;
      if (incoming) {
        incoming.addEventListener("statechange", () => {
          if (incoming.state === "installed") check();
        });
      }
    });
    check();
  }

  return { register, programStarted, programEnded };
})();
globalThis.GolfUpdate = GolfUpdate;
