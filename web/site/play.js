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
  // While the start overlay shows, its words and the help for screen-reader
  // users are the screen's description; while the program runs it has
  // none. A screen reader says a description as the focus comes to the
  // screen, or as it changes (Orca, in the screen's application, only
  // then), and not as it goes: so it is given once the program is ready to
  // start, and again when the program has ended.
  const describe = (described) => {
    if (described) screen.setAttribute("aria-describedby", "overlay-text reader-help");
    else screen.removeAttribute("aria-describedby");
  };
  const showOverlay = (shown) => {
    overlay.hidden = !shown;
    describe(shown);
  };
  const side = new SidePanel(document);
  const statusLine = new StatusLine(document.getElementById("status"));
  const golfPage = new GolfPage({
    screen: new GolfScreen(screen), side, status: statusLine, script: "golf.js", wasm: "golf.wasm",
  });
  globalThis.golfTest = new TestInterface(golfPage);

  const meterChosen = (on) => {
    showMeter.checked = on;
    side.meterShown = on;
    if (!on) side.meterStopped();
    statusLine.render();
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
  golfPage.onShowMeter = () => {
    meterChosen(true);
    screen.focus();
  };
  showMeter.addEventListener("change", () => {
    meterChosen(showMeter.checked);
    screen.focus();
  });

  // A touch screen: any tap starts (below), and the overlay says so.
  const coarse = window.matchMedia("(pointer: coarse)").matches;
  // Without a secure origin the browser gives the page no audio worklet:
  // the programs then run in silence, and the meter can be seen instead.
  const silent = !PageSound.available();
  const startText = coarse ? "tap to start" : "press a key or click to start";
  overlayText.textContent = startText;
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

  // The on-screen keys: shown on a touch screen, or when asked for.
  const showKeys = document.getElementById("show-keys");
  let keysChoice = null;
  try {
    keysChoice = localStorage.getItem("kavrin-page:keys");
  } catch (error) { /* not kept */ }
  showKeys.checked = keysChoice === null ? coarse : keysChoice === "on";
  const applyKeys = () => document.body.classList.toggle("keys-shown", showKeys.checked);
  applyKeys();

  // The largest cells that fit beside (or above) the controls, with a
  // margin all round.
  const margin = 12;
  const turnHint = document.getElementById("turn-hint");
  const fit = (again = true) => {
    const probe = document.createElement("span");
    probe.style.cssText = "font: 100px GolfMono, monospace; position: absolute; visibility: hidden";
    probe.textContent = "0".repeat(10);
    document.body.appendChild(probe);
    const advance = probe.getBoundingClientRect().width / 10 / 100;
    probe.remove();
    const controls = document.getElementById("controls").getBoundingClientRect();
    const stacked = getComputedStyle(document.body).flexDirection === "column";
    const width = window.innerWidth - (stacked ? 0 : controls.width + 10) - 2 * margin;
    const height = window.innerHeight - (stacked ? controls.height + 10 : 0) - 2 * margin;
    const cellWidth = GolfCells.fit(screen, width, height, advance);
    // Under 5 px a cell is hard to read: on a phone held upright the page
    // suggests turning it. The hint's line is room the cells no longer
    // have: shown or hidden, it asks for a fit again (else the margin goes).
    const hidden = !(cellWidth < 5 && window.innerHeight > window.innerWidth);
    if (turnHint.hidden !== hidden) {
      turnHint.hidden = hidden;
      if (again) fit(false);
    }
  };
  GolfCells.startBlinking(screen);
  window.addEventListener("resize", () => fit());
  document.fonts.load("16px GolfMono").then(() => fit(), () => fit());
  fit();
  showKeys.addEventListener("change", () => {
    applyKeys();
    fit();
    try {
      localStorage.setItem("kavrin-page:keys", showKeys.checked ? "on" : "off");
    } catch (error) { /* the choice is then not kept */ }
    screen.focus();
  });

  let state = "waiting";  // waiting, starting, running, ended, unable (it cannot run here)
  // What this browser keeps, the page's own controls for it, and their
  // question, whose keys are its own while it is open.
  const question = new PageQuestion(document);
  const files = new FileStore();
  files.onDamaged = (name, backup, text) => golfPage.damaged(name, backup, text);
  new PageFiles({
    document,
    files,
    question,
    say: (text) => golfPage.controlStatus(text),
    running: () => state === "starting" || state === "running",
  });
  document.getElementById("page-files").addEventListener("toggle", () => fit());
  const prepared = Promise.all([golfPage.keys.load(), document.fonts.load("16px GolfMono")]);
  // The program's files are fetched and compiled while the start screen
  // shows; the offline copy is made once they are in, so that the service
  // worker's install finds them in the browser's cache instead of fetching
  // them a second time beside the page.
  const loaded = golfPage.prepare();

  // The keys of the panel, of a tap on the screen and of the device's own
  // keyboard; before a run, Space or Enter starts it.
  const send = (key, timeStamp) => {
    if (state === "running") golfPage.sendKey(key, timeStamp);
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
  const speech = new golfSpeech.Speech(document.getElementById("speech"));
  golfPage.onSpeak = (kind, lines) => speech.say(kind, lines);
  // A typed answer opens the device's own keyboard where the page is played
  // by touch. Elsewhere the keys type into the screen, which keeps the
  // focus: a screen reader would leave the game for the text box, and
  // after it for the page, where its own keys take the game's.
  golfPage.onWanted = (kind, keys) => {
    touch.wanted(kind, keys);
    if (kind === "text" && showKeys.checked) softKeys.open();
    else softKeys.close(screen);
  };

  // What the page lacks to run a program here, said on the overlay with the
  // page's own address to open in a tab of its own (as text: a sandboxed
  // frame blocks pop-ups); null when the failure is of another kind.
  const cannotRun = (error) => {
    if (typeof Worker !== "function") return "this browser has no Web Workers, which the programs run in";
    if (typeof WebAssembly !== "object") return "this browser has no WebAssembly, which the programs are made of";
    const text = error ? `${error.name}: ${error.message}` : "";
    if (/SecurityError/.test(text) && self.origin === "null") {
      return "in a sandboxed frame the page may not start the Web Worker the programs run in";
    }
    if (/SecurityError/.test(text)) return "the site's security policy forbids the Web Worker the programs run in";
    if (/Refused to compile|unsafe-eval|wasm-eval/.test(text)) {
      return "the site's security policy forbids WebAssembly, which the programs are made of";
    }
    return null;
  };
  const sayCannotRun = (reason) => {
    state = "unable";
    golfPage.say(StatusSlot.cannotRun, `${program} cannot run here: ${reason}.`);
    overlayText.textContent = `${program} cannot run here: ${reason}. Open this address in a tab of its own:`;
    // In the overlay's words, which a screen reader hears as the screen's
    // description.
    const address = document.createElement("span");
    address.id = "overlay-address";
    address.textContent = location.href;
    overlayText.append(" ", address);
    if (offer) offer.hidden = true;
    showOverlay(true);
  };
  const missing = cannotRun(null);
  if (missing) sayCannotRun(missing);
  else {
    golfPage.spare.ready.catch((error) => {
      const reason = cannotRun(error);
      if (reason && state === "waiting") sayCannotRun(reason);
    });
  }

  const start = async () => {
    if (state !== "waiting" && state !== "ended") return;
    state = "starting";
    describe(false);
    overlayText.textContent = "starting...";
    if (offer) offer.hidden = true;
    try {
      await prepared;
      golfAwake.start();
      GolfUpdate.programStarted();
      await golfPage.run(program);
      showOverlay(false);
      screen.focus();
      state = "running";
    } catch (error) {
      state = "ended";
      GolfUpdate.programEnded();
      const reason = cannotRun(error);
      if (reason) {
        sayCannotRun(reason);
      } else {
        overlayText.textContent = `${program} could not start: ${error.message}`;
        showOverlay(true);
      }
    }
  };
  loaded.then(() => GolfUpdate.register(false));
  // The screen has the focus from the start: a screen reader is in the
  // game's application, and its keys are the game's.
  screen.focus();
  // Once a key starts the program at once, and the page is in: a screen
  // reader has the screen as its focus by then, and hears the change.
  const pageLoaded = new Promise((resolve) => {
    if (document.readyState === "complete") resolve();
    else window.addEventListener("load", resolve, { once: true });
  });
  Promise.all([prepared, loaded, pageLoaded]).then(() => {
    if (state === "waiting") describe(true);
  });

  golfPage.onEnded = (failed, message) => {
    state = "ended";
    golfAwake.stop();
    GolfUpdate.programEnded();
    const again = coarse ? "Tap here to start" : "Press Enter or click to start";
    overlayText.textContent = failed
      ? `${message}. ${again} ${program} again.`
      : `${program} has ended. ${again} it again.`;
    showOverlay(true);
  };

  overlay.addEventListener("click", start);
  // A tap on the overlay starts at once: its click would otherwise land on
  // the screen beneath.
  overlay.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse") start();
  });
  // Before the first start a touch screen has nothing to press: a tap
  // anywhere starts (the grid, an on-screen key, the page around them),
  // but on a control of the page or a link, and is not typed in; nor is
  // the click that follows it.
  let startTapAt = -Infinity;
  const control = "a, input, select, textarea, summary, label, details, #side button, #offer-meter";
  window.addEventListener("pointerdown", (event) => {
    if (state !== "waiting" || event.pointerType === "mouse" || question.open) return;
    if (event.target instanceof Element && event.target.closest(control)) return;
    event.preventDefault();
    event.stopPropagation();
    startTapAt = event.timeStamp;
    start();
  }, true);
  window.addEventListener("click", (event) => {
    if (event.timeStamp - startTapAt > 1000) return;
    event.preventDefault();
    event.stopPropagation();
  }, true);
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
    if (question.open || onControl(event)) return;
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
