// The game's files as the page keeps them: one record per file in one
// IndexedDB object store, each written whole in one transaction, so that two
// tabs share the files as two programs share a directory and neither ever
// reverts the other's file. A file's content is a string of byte values
// (0-255), as the programs read and write them. Used by the program's
// worker (worker.js) and by the page's own controls.
//
// A stored value that is not such a string was not written by the page (an
// extension, another program of the site, a hand in the developer tools):
// the file is damaged. Its value is moved, as it is, to the file's next
// backup (name.bak, name.bak.1, ... as the programs name theirs) and the
// file reads as missing, so that the program makes it anew; `onDamaged`
// (name, backup, text) is told. A backup's own value is read as the bytes
// of its text in UTF-8, so that nothing of it is cut.
"use strict";

class FileStore {
  constructor() {
    this.opened = null;
    this.served = new Map();
    // Set once the browser has refused the storage itself (site data
    // blocked, a private mode without it): nothing can be kept.
    this.blocked = false;
    this.onDamaged = null;
  }

  database() {
    if (!this.opened) {
      this.opened = new Promise((resolve, reject) => {
        const request = indexedDB.open("kavrin", 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore("files");
          request.result.createObjectStore("meta");
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      }).catch((error) => {
        // Not opened for want of room is a full disk, told as such at the
        // write; any other refusal to open is the storage being withheld.
        if (!error || error.name !== "QuotaExceededError") this.blocked = true;
        throw error;
      });
    }
    return this.opened;
  }

  // Whether a write's failure is the storage being withheld rather than
  // full or broken.
  static refusesAll(error) {
    return Boolean(error) && (error.name === "SecurityError" || error.name === "InvalidStateError");
  }

  // Why a change was not made, in the page's words.
  static refusal(error) {
    if (!error) return "the browser's storage refused it (no reason given)";
    const reason = error.message ? `${error.name}: ${error.message}` : error.name;
    if (error.name === "QuotaExceededError") return `the browser's storage for this page is full (${reason})`;
    return `the browser's storage refused it (${reason})`;
  }

  static isBytes(value) {
    return typeof value === "string" && /^[\x00-\xff]*$/.test(value);
  }

  static isBackup(name) { return /\.bak(\.[0-9]+)?$/.test(name); }

  // A stored value as text: a string as it is, anything else as JSON.
  static textOf(value) {
    if (typeof value === "string") return value;
    try {
      const json = JSON.stringify(value);
      if (json !== undefined) return json;
    } catch (error) { /* then as the value names itself */ }
    return String(value);
  }

  // Bytes (a Uint8Array) as a file's content: each a character 0-255.
  static byteString(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    }
    return text;
  }

  static utf8Bytes(text) { return FileStore.byteString(new TextEncoder().encode(text)); }

  async transact(stores, mode, work) {
    const db = await this.database();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(stores, mode);
      let result;
      transaction.oncomplete = () => resolve(result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error("the write was abandoned"));
      result = work(transaction);
    });
  }

  static get(store, key) {
    return new Promise((resolve, reject) => {
      const request = store.get(key);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // The stored file, else the one served with the game, else null. A
  // damaged file is moved to its backup and reads as missing; rejects
  // when that move cannot be made (the file then stays as it is).
  async read(name) {
    const key = name.toLowerCase();
    let stored;
    try {
      stored = await this.transact(["files"], "readonly",
        (t) => FileStore.get(t.objectStore("files"), key));
      stored = await stored;
    } catch (error) {
      stored = undefined;
    }
    if (stored !== undefined && !FileStore.isBytes(stored)) {
      if (FileStore.isBackup(key)) return FileStore.utf8Bytes(FileStore.textOf(stored));
      // Then the file is missing (or was mended meanwhile): read again.
      await this.setAside(key);
      return this.read(name);
    }
    if (stored !== undefined) return stored;
    const served = this.served.get(key);
    return served === undefined ? null : served;
  }

  // Moves a damaged file's value, unchanged, to the first backup name not
  // taken, in one transaction: two tabs reading it at once move it once.
  async setAside(key) {
    let moved = null;
    try {
      await this.transact(["files"], "readwrite", (t) => {
        const store = t.objectStore("files");
        FileStore.get(store, key).then((value) => {
          if (value === undefined || FileStore.isBytes(value)) return;
          const request = store.getAllKeys();
          request.onsuccess = () => {
            const taken = new Set(request.result);
            let backup = `${key}.bak`;
            for (let n = 1; taken.has(backup); ++n) backup = `${key}.bak.${n}`;
            store.put(value, backup);
            store.delete(key);
            moved = { backup, text: FileStore.textOf(value) };
          };
        });
      });
    } catch (error) {
      throw new Error(`it holds something this page did not write, and it cannot be set aside: ${FileStore.refusal(error)}`);
    }
    if (moved && this.onDamaged) this.onDamaged(key, moved.backup, moved.text);
  }

  // The name of the Web Lock a change of the file `name` is made under,
  // in every tab and worker of the site.
  static lockName(name) { return `kavrin-file:${name.toLowerCase()}`; }

  // null when written; else why not (and `blocked` set when the storage
  // itself is withheld).
  async write(name, content) {
    try {
      await this.transact(["files"], "readwrite",
        (t) => t.objectStore("files").put(content, name.toLowerCase()));
      return null;
    } catch (error) {
      if (FileStore.refusesAll(error)) this.blocked = true;
      return FileStore.refusal(error);
    }
  }

  // null when removed (or not there); else why not.
  async remove(name) {
    try {
      await this.transact(["files"], "readwrite",
        (t) => t.objectStore("files").delete(name.toLowerCase()));
      return null;
    } catch (error) {
      if (FileStore.refusesAll(error)) this.blocked = true;
      return FileStore.refusal(error);
    }
  }

  async loadServed(url, name) {
    try {
      const response = await fetch(url);
      if (!response.ok) return;
      this.served.set(name, FileStore.byteString(new Uint8Array(await response.arrayBuffer())));
    } catch (error) { /* then there is no such file */ }
  }

  // The files an earlier version kept in the page's localStorage, copied
  // once: in one transaction with the mark that says it was done, so that
  // two tabs starting at once copy them once. A file already stored is
  // never replaced. Answers the names whose copy now reads back the same,
  // which the page may then forget.
  async migrate(files) {
    const names = Object.keys(files);
    if (names.length === 0) return [];
    await this.transact(["files", "meta"], "readwrite", (t) => {
      const meta = t.objectStore("meta");
      const store = t.objectStore("files");
      FileStore.get(meta, "migrated").then((done) => {
        if (done) return;
        meta.put(true, "migrated");
        for (const name of names) {
          FileStore.get(store, name).then((existing) => {
            if (existing === undefined) store.put(files[name], name);
          });
        }
      });
    });
    const verified = [];
    await this.transact(["files"], "readonly", (t) => {
      const store = t.objectStore("files");
      for (const name of names) {
        FileStore.get(store, name).then((copy) => {
          if (copy === files[name]) verified.push(name);
        });
      }
    });
    return verified;
  }
}
