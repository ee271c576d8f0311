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
  const side = new SidePanel(document);
  const golfPage = new GolfPage({ screen: new GolfScreen(screen), side, script: "golf.js" });
  globalThis.golfTest = new TestInterface(golfPage);

  const meterChosen = (on) => {
    showMeter.checked = on;
    side.meterShown = on;
    if (!on) side.meterStopped();
    try {
      localStorage.setItem("kavrin-page:meter", on ? "on" : "off");
    } catch (error) { /* the choice is then not kept */ }
  };
  try {
    showMeter.checked = localStorage.getItem("kavrin-page:meter") === "on";
  } catch (error) {
    showMeter.checked = false;
  }
  side.meterShown = showMeter.checked;
  showMeter.addEventListener("change", () => {
    meterChosen(showMeter.checked);
    screen.focus();
  });

  // Without a secure origin the browser gives the page no audio worklet:
  // the programs then run in silence, and the meter can be seen instead.
  const silent = !PageSound.available();
  const startText = "press a key or click to start";
  let offer = null;
  if (silent) {
    overlayText.textContent = `Sound needs HTTPS (or localhost); here the programs run silently. ${startText}`;
    offer = document.createElement("button");
    offer.type = "button";
    offer.id = "offer-meter";
    offer.textContent = "show the meter";
    offer.hidden = showMeter.checked;
    offer.addEventListener("click", (event) => {
      event.stopPropagation();
      meterChosen(true);
      offer.hidden = true;
    });
    overlayText.after(offer);
  }

  // The largest cells that fit the window, with a margin all round.
  const margin = 12;
  const fit = () => {
    const probe = document.createElement("span");
    probe.style.cssText = "font: 100px GolfMono, monospace; position: absolute; visibility: hidden";
    probe.textContent = "0".repeat(10);
    document.body.appendChild(probe);
    const advance = probe.getBoundingClientRect().width / 10 / 100;
    probe.remove();
    // The side panel stands beside the screen, or below it on a narrow one.
    const stage = getComputedStyle(document.getElementById("stage"));
    const sideBox = document.getElementById("side").getBoundingClientRect();
    const below = stage.flexDirection === "column";
    const gap = parseFloat(below ? stage.rowGap : stage.columnGap) || 0;
    const side = below ? 0 : sideBox.width + gap;
    const sideBelow = below ? sideBox.height + gap : 0;
    GolfCells.fit(screen, window.innerWidth - side - 2 * margin,
                  window.innerHeight - sideBelow - 2 * margin, advance);
  };
  GolfCells.startBlinking(screen);
  window.addEventListener("resize", fit);
  document.fonts.load("16px GolfMono").then(fit, fit);
  fit();

  let state = "waiting";  // waiting, starting, running, ended
  const prepared = Promise.all([golfPage.keys.load(), document.fonts.load("16px GolfMono")]);

  const start = async () => {
    if (state !== "waiting" && state !== "ended") return;
    state = "starting";
    overlayText.textContent = "starting...";
    if (offer) offer.hidden = true;
    try {
      await prepared;
      GolfUpdate.programStarted();
      await golfPage.run(program);
      overlay.hidden = true;
      screen.focus();
      state = "running";
    } catch (error) {
      state = "ended";
      GolfUpdate.programEnded();
      overlay.hidden = false;
      overlayText.textContent = `${program} could not start: ${error.message}`;
    }
  };
  GolfUpdate.register(false);

  golfPage.onEnded = (failed, message) => {
    state = "ended";
    GolfUpdate.programEnded();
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
  // A context the browser has suspended starts again only from a gesture.
  window.addEventListener("pointerdown", () => golfPage.gesture());
  window.addEventListener("keydown", (event) => {
    if (onControl(event)) return;
    if (state === "running") {
      golfPage.keyDown(event);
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
  window.addEventListener("gamepadconnected", () => golfPage.keys.gamepadsChanged());
  window.addEventListener("gamepaddisconnected", () => golfPage.keys.gamepadsChanged());
})();
