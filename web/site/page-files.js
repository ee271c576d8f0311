// The page's controls for what this browser keeps: "choose another sound
// player" forgets kavrin.cfg, so that the next start offers the choice by
// ear; "save the records to a file" and "load the records from a file" move
// kavrin.sav, byte for byte the terminal version's file, out of the
// browser and into it. Each asks first when it would replace anything, and
// says on the status line what it did.
"use strict";

const recordsName = "kavrin.sav";
const playerName = "kavrin.cfg";
// What the terminal version reads of kavrin.sav at most: a larger file is
// no records file.
const recordsLimit = 64 * 1024;
// Three lines for each of the three courses.
const recordLines = 9;

class PageFiles {
  // `files` a FileStore, `question` a PageQuestion, `say(text)` puts what
  // a control did on the status line;
  // `running()` says whether a program runs in this tab.
  constructor({ document, files, question, say, running }) {
    this.files = files;
    this.question = question;
    this.say = say;
    this.running = running;
    this.picker = document.getElementById("records-file");
    this.busy = false;
    document.getElementById("choose-player").addEventListener("click", () => this.once(() => this.forgetPlayer()));
    document.getElementById("save-records").addEventListener("click", () => this.once(() => this.saveRecords()));
    document.getElementById("load-records").addEventListener("click", () => this.picker.click());
    this.picker.addEventListener("change", () => {
      const file = this.picker.files[0];
      // The same file may be chosen again later.
      this.picker.value = "";
      if (file) this.once(() => this.loadRecords(file));
    });
  }

  // One control's work at a time; what it says goes to the status line.
  async once(work) {
    if (this.busy) return;
    this.busy = true;
    try {
      this.say(await work());
    } catch (error) {
      this.say(`That did not work: ${error.message}`);
    } finally {
      this.busy = false;
    }
  }

  // The file as kept, also where an earlier version of the page kept it
  // (moved to the file store at a program's next start).
  async kept(name) {
    const stored = await this.files.read(name);
    if (stored !== null) return stored;
    try {
      return localStorage.getItem(storagePrefix + name);
    } catch (error) {
      return null;
    }
  }

  // Runs `change` holding the file's lock against the programs' own writes
  // in every tab. Without Web Locks (an insecure origin) it simply runs.
  static locked(name, change) {
    if (!navigator.locks) return change();
    return navigator.locks.request(FileStore.lockName(name), change);
  }

  static forgetOld(name) {
    try {
      localStorage.removeItem(storagePrefix + name);
    } catch (error) { /* no storage: nothing there */ }
  }

  async forgetPlayer() {
    if (await this.kept(playerName) === null) {
      return "No sound player is chosen in this browser yet: the next start offers the choice.";
    }
    const running = this.running();
    const yes = await this.question.ask("Forget the sound player chosen in this browser?",
      "The next start of kavrin, tolvek or murzel then offers the choice of player by ear." +
      (running ? " The program running in this tab keeps its player until it ends." : ""),
      "yes, forget it");
    if (!yes) return "The sound player chosen is kept.";
    const failure = await PageFiles.locked(playerName, async () => {
      const reason = await this.files.remove(playerName);
      if (reason === null) PageFiles.forgetOld(playerName);
      return reason;
    });
    if (failure !== null) return `The sound player was not forgotten: ${failure}.`;
    return running
      ? "The sound player is forgotten: the next start offers the choice (this program keeps its player)."
      : "The sound player is forgotten: the next start offers the choice.";
  }

  async saveRecords() {
    const content = await this.kept(recordsName);
    if (content === null) return "No course records are kept in this browser yet.";
    const url = URL.createObjectURL(new Blob([PageFiles.bytesOf(content)],
      { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = recordsName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return `The records went to ${recordsName} among the browser's downloads.`;
  }

  async loadRecords(file) {
    if (file.size > recordsLimit) return `${file.name} was not loaded: it is larger than 64 KiB.`;
    const content = FileStore.byteString(new Uint8Array(await file.arrayBuffer()));
    const wrong = PageFiles.notRecords(content);
    if (wrong) return `${file.name} was not loaded: ${wrong}.`;
    if (await this.kept(recordsName) !== null) {
      const yes = await this.question.ask("replace the records kept in this browser?",
        `The course records in ${file.name} take their place; the records kept now are lost ` +
        "unless they were saved to a file.", "yes, replace them");
      if (!yes) return "The records kept in this browser are as they were.";
    }
    const failure = await PageFiles.locked(recordsName, async () => {
      const reason = await this.files.write(recordsName, content);
      if (reason === null) PageFiles.forgetOld(recordsName);
      return reason;
    });
    if (failure !== null) return `The records were not loaded: ${failure}.`;
    return `The records of ${file.name} are now kept in this browser.`;
  }

  // Why `content` is no kavrin.sav; null when it may be one. Its lines end
  // in CR LF or a lone LF, as the programs read them.
  static notRecords(content) {
    if (content.length === 0) return "it is empty";
    if (content.includes("\0")) return "it is not a text file";
    const lines = content.split(/\r?\n/);
    if (lines[lines.length - 1] === "") lines.pop();
    if (lines.length < recordLines) return "it holds fewer lines than the three of each of the three courses";
    return null;
  }

  // Each character back as its byte. A value the page did not write (a
  // character above 255) goes out as UTF-8, whole, rather than cut.
  static bytesOf(text) {
    if (/[^\x00-\xff]/.test(text)) return new TextEncoder().encode(text);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
}
