// The game's files as the page keeps them: one record per file in one
// IndexedDB object store, each written whole in one transaction, so that two
// tabs share the files as two programs share a directory and neither ever
// reverts the other's file. A file's content is a string of byte values
// (0-255), as the programs read and write them. Used by the program's
// worker (worker.js) and by the page's own controls.
"use strict";

class FileStore {
  constructor() {
    this.opened = null;
    this.served = new Map();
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
      });
    }
    return this.opened;
  }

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

  // The stored file, else the one served with the game, else null.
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
    if (typeof stored === "string") return stored;
    const served = this.served.get(key);
    return served === undefined ? null : served;
  }

  // The name of the Web Lock a change of the file `name` is made under,
  // in every tab and worker of the site.
  static lockName(name) { return `kavrin-file:${name.toLowerCase()}`; }

  // null when written; else why not.
  async write(name, content) {
    try {
      await this.transact(["files"], "readwrite",
        (t) => t.objectStore("files").put(content, name.toLowerCase()));
      return null;
    } catch (error) {
      const reason = error ? `${error.name}: ${error.message}` : "no reason given";
      return `the browser's storage refused it (${reason})`;
    }
  }

  // null when removed (or not there); else why not.
  async remove(name) {
    try {
      await this.transact(["files"], "readwrite",
        (t) => t.objectStore("files").delete(name.toLowerCase()));
      return null;
    } catch (error) {
      const reason = error ? `${error.name}: ${error.message}` : "no reason given";
      return `the browser's storage refused it (${reason})`;
    }
  }

  async loadServed(url, name) {
    try {
      const response = await fetch(url);
      if (!response.ok) return;
      const bytes = new Uint8Array(await response.arrayBuffer());
      let text = "";
      for (let i = 0; i < bytes.length; i += 4096) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
      }
      this.served.set(name, text);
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
