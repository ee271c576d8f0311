// Letters from the device's own keyboard: a text input that passes each
// character to the program the way a soft keyboard sends it. Such keyboards
// send keydowns of key "Unidentified" (keyCode 229) and the text in the
// input events, or compose a word with suggestions and commit it at the
// composition's end; a hardware key's keydown is the page's own.
"use strict";

(() => {
  // An Enter that comes as a keydown and then as a line break is one Enter.
  const sameEnterMs = 500;

  class SoftKeys {
    // `send(key, timeStamp)` sends a key to the program.
    constructor(input, send) {
      this.input = input;
      this.send = send;
      this.enterAt = -Infinity;
      this.committed = null;  // what the last composition sent

      input.setAttribute("autocomplete", "off");
      input.setAttribute("autocorrect", "off");
      input.setAttribute("autocapitalize", "off");
      input.setAttribute("spellcheck", "false");

      input.addEventListener("keydown", (event) => {
        this.committed = null;
        if (event.isComposing || event.keyCode === 229 || event.key === "Unidentified") {
          // The text follows in the input events: not a key of the page's.
          event.stopPropagation();
          return;
        }
        if (event.key === "Enter") {
          event.preventDefault();
          event.stopPropagation();
          this.enterAt = event.timeStamp;
          this.send("Enter", event.timeStamp);
        }
        // Any other key goes on to the page's keydown, as from the screen.
      });
      input.addEventListener("beforeinput", (event) => {
        if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
          event.preventDefault();
          this.lineBreak(event.timeStamp);
        } else if (event.inputType === "deleteContentBackward") {
          event.preventDefault();
          this.send("Backspace", event.timeStamp);
        } else if (event.cancelable && event.inputType.startsWith("insert") &&
                   event.inputType !== "insertCompositionText") {
          // The whole text at once (a line break in it too); the input is
          // then left as it is and no input event follows.
          event.preventDefault();
          this.text(event.data ?? event.dataTransfer?.getData("text/plain"), event.timeStamp);
        }
      });
      input.addEventListener("input", (event) => {
        if (event.isComposing) return;
        const data = event.data ?? input.value;
        const composed = this.committed;
        this.committed = null;
        input.value = "";
        if (event.inputType.startsWith("delete")) return;
        // A browser that sends the composition's text again after its end.
        if (event.inputType === "insertCompositionText" && data === composed) return;
        this.text(data, event.timeStamp);
      });
      input.addEventListener("compositionend", (event) => {
        this.text(event.data, event.timeStamp);
        this.committed = event.data;
        input.value = "";
      });
    }

    // A line break in the text: Enter, unless its keydown was one already.
    lineBreak(timeStamp) {
      if (timeStamp - this.enterAt < sameEnterMs) return;
      this.send("Enter", timeStamp);
    }

    // Each character of the text as a key; a line break as Enter.
    text(data, timeStamp) {
      for (const c of data || "") {
        if (c === "\n" || c === "\r") this.lineBreak(timeStamp);
        else this.send(c, timeStamp);
      }
    }

    open() {
      this.input.focus({ preventScroll: true });
    }

    // The focus goes back to `owner` (the screen), not to the page.
    close(owner) {
      if (document.activeElement === this.input) owner.focus();
    }
  }

  globalThis.golfSoftKeys = { SoftKeys };
})();
