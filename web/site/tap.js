// An AudioWorklet that passes the page's output through and, while asked,
// posts every rendered block (its first channel) with its frame number: the
// audio as it was really rendered, for the tests and the benchmark.
class Tap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.recording = false;
    this.port.onmessage = (event) => { this.recording = event.data; };
  }

  process(inputs, outputs) {
    const input = inputs[0];
    const output = outputs[0];
    for (let c = 0; c < output.length; ++c) {
      if (input.length > 0) output[c].set(input[Math.min(c, input.length - 1)]);
    }
    if (this.recording) {
      const samples = input.length > 0 ? input[0].slice() : new Float32Array(128);
      this.port.postMessage({ frame: currentFrame, samples });
    }
    return true;
  }
}
registerProcessor("tap", Tap);
