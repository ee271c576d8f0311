// The page's own question, asked before one of its controls replaces
// anything: a modal <dialog> in the page, answered yes or no. While it is
// open every key is the dialog's (play.js sends none to the game), and a
// screen reader reads the question and what the answer changes. The
// browser's confirm() is not used: it would stop the page's thread, and the
// drawing of the program's screen with it.
"use strict";

class PageQuestion {
  constructor(document) {
    this.dialog = document.getElementById("ask");
    this.question = document.getElementById("ask-question");
    this.detail = document.getElementById("ask-detail");
    this.yes = document.getElementById("ask-yes");
  }

  get open() { return this.dialog.open; }

  // Resolves true for yes; false for no or Esc, and at once while another
  // question is open. The focus starts on no, and goes back where it was
  // after.
  ask(question, detail, yesText) {
    if (this.dialog.open) return Promise.resolve(false);
    this.question.textContent = question;
    this.detail.textContent = detail;
    this.yes.textContent = yesText;
    this.dialog.returnValue = "";
    return new Promise((resolve) => {
      this.dialog.addEventListener("close", () => resolve(this.dialog.returnValue === "yes"),
        { once: true });
      this.dialog.showModal();
    });
  }
}
