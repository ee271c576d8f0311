// The landing page: its sound test.
"use strict";

// Plays the swing meter's lowest and highest notes and a short rising run.
document.getElementById("test-sound").addEventListener("click", async () => {
  const result = document.getElementById("test-result");
  try {
    const ctx = new AudioContext();
    // A browser with no sound output to start keeps resume() waiting for
    // ever (as the programs do, the test gives up after 2 s).
    const started = await Promise.race([ctx.resume().then(() => true),
      new Promise((resolve) => setTimeout(() => resolve(false), 2000))]);
    if (!started) {
      ctx.close();
      result.textContent = "No sound output could be started in this browser: the programs run silently; 'show the meter' shows the notes.";
      return;
    }
    const oscillator = ctx.createOscillator();
    oscillator.type = "square";
    const gain = ctx.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(ctx.destination);
    const t = ctx.currentTime + 0.05;
    [262, 330, 392, 523, 659, 784, 1047].forEach((hz, i) => {
      const at = t + i * 0.12;
      oscillator.frequency.setValueAtTime(hz, at);
      gain.gain.setValueAtTime(0.12, at);
      gain.gain.setValueAtTime(0, at + 0.1);
    });
    oscillator.start(t);
    oscillator.stop(t + 0.9);
    oscillator.onended = () => ctx.close();
    result.textContent = "playing seven rising notes...";
    setTimeout(() => { result.textContent = "did you hear seven rising notes?"; }, 1000);
  } catch (error) {
    result.textContent = `this browser has no Web Audio: ${error.message}`;
  }
});

// The offline copy of the site (the programs' files too, so that a program
// started from here finds them in), once the page itself is in.
window.addEventListener("load", () => GolfUpdate.register(true), { once: true });
