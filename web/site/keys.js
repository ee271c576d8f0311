// The keys and the gamepad's button on the page's main thread: a keydown
// the game takes (its policy, platform/web/KeyDown.cpp, compiled on its
// own as keypolicy.js) is kept from the browser and goes to the program
// with its event's time stamp, which says when it was pressed even when
// this thread runs its handler late.
"use strict";

class KeyCapture {
  constructor() {
    this.policy = null;
    this.loading = null;
    this.onKey = null;     // ({key, modifiers, timeStamp (ms since the epoch)})
    this.onButton = null;
    this.padsConnected = 0;
    this.padFrame = 0;
    this.padWasPressed = false;
  }

  // Loaded once, however many ask at the same time. (Where it cannot be
  // made, no WebAssembly, it fails as a promise: the page says why.)
  load() {
    if (!this.loading) {
      this.loading = Promise.resolve().then(() => createKeyPolicy()).then((policy) => { this.policy = policy; });
      this.loading.catch(() => { this.loading = null; });
    }
    return this.loading;
  }

  static modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
           (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0) |
           (event.getModifierState("AltGraph") ? 16 : 0);
  }

  // 1 when the game takes `key` with `modifiers`, else 0.
  taken(key, modifiers) {
    const policy = this.policy;
    policy.stringToUTF8(key, policy._golf_key_buffer(), 64);
    return policy._golf_key_taken(modifiers);
  }

  // The KeyboardEvent.key names of the named keys the game takes (Enter,
  // F1, ArrowUp, ...): its key table.
  namedKeys() {
    return this.policy.UTF8ToString(this.policy._golf_named_keys()).split("\n");
  }

  keyDown(event) {
    if (!this.policy || event.isComposing || event.key === "Dead") return;
    const modifiers = KeyCapture.modifiers(event);
    if (!this.taken(event.key, modifiers)) return;
    event.preventDefault();
    if (this.onKey) {
      this.onKey({ key: event.key, modifiers, timeStamp: performance.timeOrigin + event.timeStamp });
    }
  }

  // The Gamepad API has no button events: the pads are looked at once a
  // frame, and only while one is connected.
  gamepadsChanged() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    this.padsConnected = Array.from(pads).filter((pad) => pad).length;
    if (this.padsConnected > 0 && !this.padFrame) {
      const look = () => {
        this.padFrame = 0;
        let pressed = false;
        for (const pad of navigator.getGamepads()) {
          if (pad && pad.buttons.length > 0 && pad.buttons[0].pressed) pressed = true;
        }
        if (pressed && !this.padWasPressed && this.onButton) this.onButton();
        this.padWasPressed = pressed;
        if (this.padsConnected > 0) this.padFrame = requestAnimationFrame(look);
      };
      this.padFrame = requestAnimationFrame(look);
    }
  }
}
