// Starts the program the address names (play.html?program=tolvek) on the
// first key or click, which also lets the browser start the sound.
"use strict";

(() => {
  const programs = ["kavrin", "tolvek", "murzel"];
  const asked = new URLSearchParams(location.search).get("program");
  const program = programs.includes(asked) ? asked : "kavrin";
  document.title = program;

  const screen = document.getElementById("screen");
  const overlay = document.getElementById("overlay");
  const overlayText = document.getElementById("overlay-text");
  const showMeter = document.getElementById("show-meter");
  golfHost.attachScreen(screen);
  golfHost.meterElement = document.getElementById("meter");
  golfHost.meterFill = document.getElementById("meter-fill");
  golfHost.meterLabel = document.getElementById("meter-label");
  golfHost.sampleElement = document.getElementById("sample");

  try {
    showMeter.checked = localStorage.getItem("kavrin-page:meter") === "on";
  } catch (error) {
    showMeter.checked = false;
  }
  golfHost.meterShown = showMeter.checked;
  showMeter.addEventListener("change", () => {
    golfHost.meterShown = showMeter.checked;
    if (!showMeter.checked) golfHost.meterStopped();
    try {
      localStorage.setItem("kavrin-page:meter", showMeter.checked ? "on" : "off");
    } catch (error) { /* the choice is then not kept */ }
    screen.focus();
  });

  // The largest font size at which the 80x25 cells fit the window.
  const fit = () => {
    const probe = document.createElement("span");
    probe.style.cssText = "font: 100px GolfMono, monospace; position: absolute; visibility: hidden";
    probe.textContent = "0".repeat(10);
    document.body.appendChild(probe);
    const cellWidth = probe.getBoundingClientRect().width / 10 / 100;
    probe.remove();
    // The side panel stands beside the screen, or below it on a narrow one.
    const sideBox = document.getElementById("side").getBoundingClientRect();
    const below = getComputedStyle(document.getElementById("stage")).flexDirection === "column";
    const side = below ? 0 : sideBox.width + 24;
    const sideBelow = below ? sideBox.height + 24 : 0;
    const byWidth = (window.innerWidth - side - 8) / (80 * cellWidth);
    const byHeight = (window.innerHeight - sideBelow - 8) / (25 * 1.16);
    screen.style.setProperty("--cell-font", `${Math.max(4, Math.min(byWidth, byHeight))}px`);
  };
  window.addEventListener("resize", fit);
  document.fonts.load("16px GolfMono").then(fit, fit);
  fit();

  let state = "waiting";  // waiting, starting, running, ended
  const prepared = Promise.all([
    golfHost.loadServedFile("kavrin.txt", "kavrin.txt"),
    document.fonts.load("16px GolfMono"),
  ]);

  const start = async () => {
    if (state !== "waiting" && state !== "ended") return;
    state = "starting";
    overlayText.textContent = "starting...";
    try {
      await golfHost.startAudio();
      if (golfHost.samples.size === 0) await golfHost.loadSamples("samples");
      await prepared;
      overlay.hidden = true;
      screen.focus();
      state = "running";
      await golfHost.run(program);
    } catch (error) {
      state = "ended";
      overlay.hidden = false;
      overlayText.textContent = `${program} could not start: ${error.message}`;
    }
  };

  golfHost.onEnded = (failed, message) => {
    state = "ended";
    overlay.hidden = false;
    overlayText.textContent = failed
      ? `${message}. Press Enter or click to start ${program} again.`
      : `${program} has ended. Press Enter or click to start it again.`;
  };

  overlay.addEventListener("click", start);
  // A context the browser has suspended starts again only from a gesture.
  const status = document.getElementById("status");
  golfHost.onSoundPaused = (paused) => {
    const text = paused ? "Sound paused by the browser: the next key or tap brings it back." : "";
    if (status.textContent !== text) status.textContent = text;
  };
  window.addEventListener("pointerdown", () => golfHost.resumeAudio());
  window.addEventListener("keydown", (event) => {
    if (state === "running") {
      golfHost.resumeAudio();
      golfHost.keyDown(event);
      return;
    }
    if (state === "waiting" && !["Shift", "Control", "Alt", "Meta", "Tab"].includes(event.key)) {
      event.preventDefault();
      start();
    } else if (state === "ended" && event.key === "Enter") {
      event.preventDefault();
      start();
    }
  });
  window.addEventListener("gamepadconnected", () => golfHost.gamepadsChanged());
  window.addEventListener("gamepaddisconnected", () => golfHost.gamepadsChanged());
})();
