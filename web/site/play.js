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

  // The largest cells that fit the window, with a margin all round.
  const margin = 12;
  const fit = () => {
    const probe = document.createElement("span");
    probe.style.cssText = "font: 100px GolfMono, monospace; position: absolute; visibility: hidden";
    probe.textContent = "0".repeat(10);
    document.body.appendChild(probe);
    const advance = probe.getBoundingClientRect().width / 10 / 100;
    probe.remove();
    const side = document.getElementById("side").getBoundingClientRect().width;
    const gap = parseFloat(getComputedStyle(document.getElementById("stage")).columnGap) || 0;
    GolfCells.fit(screen, window.innerWidth - side - gap - 2 * margin,
                  window.innerHeight - 2 * margin, advance);
  };
  GolfCells.startBlinking(screen);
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
  // Space and Enter on a focused control (reached with Tab) are the
  // control's; every other key still plays.
  const onControl = (event) => (event.key === " " || event.key === "Enter") &&
    event.target instanceof Element && event.target !== screen &&
    event.target.closest("a, button, input, select, textarea, summary") !== null;
  // The start screen's keys: a plain character, Enter or Esc; a browser
  // shortcut (Ctrl-R, F5, Tab) stays the browser's there too.
  const startsTheProgram = (event) => !event.ctrlKey && !event.metaKey && !event.altKey &&
    (event.key.length === 1 || event.key === "Enter" || event.key === "Escape");
  window.addEventListener("keydown", (event) => {
    if (onControl(event)) return;
    if (state === "running") {
      golfHost.keyDown(event);
      return;
    }
    if (state === "waiting" && startsTheProgram(event)) {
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
