// Touch input: a tap on the screen is a key wherever any key will do (a
// meter, "press any key"), and the on-screen keys answer the questions.
// A key acts on pointerdown with that event's time stamp, so that a tap
// stops a meter on the note heard at that instant, and never keeps the
// focus, so that the next hardware key still reaches the game.
"use strict";

(() => {
  // A key's name on the panel, and the KeyboardEvent.key it sends.
  const sent = { Esc: "Escape", Space: " " };
  const keyOf = (name) => sent[name] || name;

  // The words beside the panel for what the program waits for.
  const hints = {
    any: "tap the screen to go on",
    meter: "tap the screen to stop the meter",
    keys: "answer with a key below",
    text: "type with the keyboard, then Enter",
  };

  class Touch {
    // `send(key, timeStamp)` sends a key to the program; `openKeyboard()`
    // focuses the text input for the device's own keyboard.
    constructor({ panel, screen, hint, send, openKeyboard }) {
      this.panel = panel;
      this.screen = screen;
      this.hint = hint;
      this.send = send;
      this.openKeyboard = openKeyboard;
      this.kind = "any";
      this.waits = 0;
      this.lastFocus = null;
      this.pressedAt = new WeakMap();

      document.addEventListener("focusin", (event) => {
        if (!panel.contains(event.target)) this.lastFocus = event.target;
      });
      for (const button of panel.querySelectorAll("button[data-key]")) {
        // The compatibility mouse events of a tap would move the focus.
        button.addEventListener("mousedown", (event) => event.preventDefault());
        button.addEventListener("pointerdown", (event) => {
          event.preventDefault();
          this.pressedAt.set(button, event.timeStamp);
          this.press(button, event.timeStamp);
        });
        // A screen reader or a keyboard activates a button without a
        // pointer: the click is then the press.
        button.addEventListener("click", (event) => {
          const pressed = this.pressedAt.get(button);
          this.pressedAt.delete(button);
          if (pressed === undefined || event.timeStamp - pressed > 1000) {
            this.press(button, event.timeStamp);
          }
        });
      }
      screen.addEventListener("pointerdown", (event) => {
        if (event.pointerType === "mouse") return;
        if (this.kind === "any" || this.kind === "meter") {
          event.preventDefault();
          this.send(" ", event.timeStamp);
        } else if (this.kind === "text") {
          this.openKeyboard();
        }
      });
    }

    press(button, timeStamp) {
      const name = button.dataset.key;
      if (name === "Keyboard") {
        this.openKeyboard();
        return;
      }
      this.send(keyOf(name), timeStamp);
      // The focus goes back where it was before the panel was touched.
      if (this.panel.contains(document.activeElement)) {
        (this.lastFocus || this.screen).focus({ preventScroll: true });
      }
    }

    // Each time the program begins to wait: the answers are marked.
    wanted(kind, keys) {
      this.kind = kind;
      const answers = new Set(kind === "keys" ? keys : []);
      for (const button of this.panel.querySelectorAll("button[data-key]")) {
        button.classList.toggle("answer", answers.has(button.dataset.key));
      }
      if (this.hint) {
        this.hint.textContent = hints[kind] || "";
        // How many waits there have been: a test taps once the next began.
        this.hint.dataset.waits = String(++this.waits);
      }
    }
  }

  globalThis.golfTouch = { Touch, keyOf };
})();
