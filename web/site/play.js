// Starts the program the address names (play.html?program=tolvek) on the
// first key or click, which also lets the browser start the sound.
"use strict";

(() => {
  let state = "waiting";  // waiting, starting, running, ended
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

  // The on-screen keys: shown on a touch screen, or when asked for.
  const showKeys = document.getElementById("show-keys");
  const coarse = window.matchMedia("(pointer: coarse)").matches;
  let keysChoice = null;
  try {
    keysChoice = localStorage.getItem("kavrin-page:keys");
  } catch (error) { /* not kept */ }
  showKeys.checked = keysChoice === null ? coarse : keysChoice === "on";
  const applyKeys = () => document.body.classList.toggle("keys-shown", showKeys.checked);
  applyKeys();

  // The largest font size at which the 80x25 cells fit beside (or above)
  // the controls.
  const turnHint = document.getElementById("turn-hint");
  const fit = () => {
    const probe = document.createElement("span");
    probe.style.cssText = "font: 100px GolfMono, monospace; position: absolute; visibility: hidden";
    probe.textContent = "0".repeat(10);
    document.body.appendChild(probe);
    const cellWidth = probe.getBoundingClientRect().width / 10 / 100;
    probe.remove();
    const controls = document.getElementById("controls").getBoundingClientRect();
    const stacked = getComputedStyle(document.body).flexDirection === "column";
    const width = window.innerWidth - (stacked ? 0 : controls.width) - 12;
    const height = window.innerHeight - (stacked ? controls.height : 0) - 12;
    const font = Math.max(2, Math.min(width / (80 * cellWidth), height / (25 * 1.16)));
    screen.style.setProperty("--cell-font", `${font}px`);
    // Under 5 px a cell is hard to read: on a phone held upright the
    // page suggests turning it.
    turnHint.hidden = !(font * cellWidth < 5 && window.innerHeight > window.innerWidth);
  };
  window.addEventListener("resize", fit);
  document.fonts.load("16px GolfMono").then(fit, fit);
  fit();
  showKeys.addEventListener("change", () => {
    applyKeys();
    fit();
    try {
      localStorage.setItem("kavrin-page:keys", showKeys.checked ? "on" : "off");
    } catch (error) { /* the choice is then not kept */ }
    screen.focus();
  });

  // The keys from the panel, the screen and the soft keyboard.
  const send = (key, timeStamp) => {
    if (state === "running") golfHost.sendKey(key, timeStamp);
    else if (key === " " || key === "Enter") start();
  };
  const softKeys = new golfSoftKeys.SoftKeys(document.getElementById("soft-input"), send);
  const touch = new golfTouch.Touch({
    panel: document.getElementById("keys"),
    screen,
    hint: document.getElementById("wants"),
    send,
    openKeyboard: () => softKeys.open(),
  });
  const speech = new golfSpeech.Speech(document.getElementById("speech"),
    (row) => golfHost.rowText(row));
  golfHost.inputListeners.push((kind, keys, rowsWritten) => {
    speech.wanted(kind, rowsWritten);
    touch.wanted(kind, keys);
    if (kind === "text") softKeys.open();
    else softKeys.close();
  });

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
      speech.reset();
      golfAwake.start();
      await golfHost.run(program);
    } catch (error) {
      state = "ended";
      overlay.hidden = false;
      overlayText.textContent = `${program} could not start: ${error.message}`;
    }
  };

  golfHost.onEnded = (failed, message) => {
    state = "ended";
    golfAwake.stop();
    overlay.hidden = false;
    overlayText.textContent = failed
      ? `${message}. Press Enter or click to start ${program} again.`
      : `${program} has ended. Press Enter or click to start it again.`;
  };

  overlay.addEventListener("click", start);
  // A tap on the overlay starts at pointerdown already: its click would
  // otherwise reach the screen under it.
  overlay.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse") start();
  });
  window.addEventListener("keydown", (event) => {
    if (state === "running") {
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
