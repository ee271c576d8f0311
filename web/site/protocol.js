// Every message between the page's main thread, the program's worker and
// the note renderer (the AudioWorklet), written down once. A message is a
// plain object, its tag `t` and its fields: made by its constructor,
// GolfMessage.key({ key, modifiers, timeStamp }), which copies the fields
// listed for it and no others, and told apart by its tag, `case
// GolfTag.key:`. A time in a message is in milliseconds since the epoch,
// as each thread's performance.now() has its own origin. Adding a message
// is adding its entry below (a tag used twice stops the page at once).
//
// The pages load it as a script and the worker with importScripts (the
// build joins it to the worker's own file). The worklet's scope loads no
// classic script, and a module it imported would be one more fetch after
// the start key, in series with the renderer's own: the page hands it
// GolfTag (plain data) as it makes the renderer.
// (The service worker's one message, update.js's "take-over", is its own:
// sw.js loads nothing.)
"use strict";

const { GolfTag, GolfMessage, GolfQuestion } = (() => {
  // name: [tag, its fields...]
  const messages = {
    // --- The page's main thread to the program's worker.
    // Instantiate the module before the start key: `script` its address,
    // `wasm` the page's compiled WebAssembly.Module or null.
    prepare: ["prepare", "script", "wasm"],
    // Run `program` with `args`. `audio` {port: to the renderer, rate,
    // samples: name -> seconds} or null (silent); `migrate` the files an
    // earlier version kept in localStorage, name -> content.
    start: ["start", "program", "args", "script", "audio", "migrate"],
    // A key the game takes: its KeyboardEvent.key, the modifier bits and
    // when it was pressed.
    key: ["key", "key", "modifiers", "timeStamp"],
    // The gamepad's button A.
    button: ["button"],
    // The audio clock measured at `pageMs`: the frame heard then
    // (`outputFrame`) and the frame rendered then (`renderFrame`); `woke`
    // when it is the first of an output started again after a rest.
    clock: ["clock", "pageMs", "outputFrame", "renderFrame", "woke"],
    // The page's output plays, or does not (suspended by the browser).
    soundState: ["sound-state", "playing"],
    // A question of the page's test interface: `what` a GolfQuestion,
    // `args` its arguments; the answer comes back with its `id`.
    ask: ["ask", "id", "what", "args"],

    // --- The program's worker to the page's main thread.
    // The module is instantiated: a start key will find it ready.
    // `swingNoteMs` one swing meter's note, sounding and silent, as the
    // module plays it (the page judges its clock by it), or null from a
    // module that does not tell (the benchmark's, the record tests').
    prepared: ["prepared", "swingNoteMs"],
    // The program runs.
    running: ["running"],
    // The preparation or the start failed, `message` says why.
    failed: ["failed", "message"],
    // The rows a flush changed, [{row, text, attributes}], and the cursor
    // {row, column, visible} or null when it stays.
    screen: ["screen", "rows", "cursor"],
    // What the program now waits for: `kind` "any", "meter", "keys" or
    // "text"; `keys` the names of the page's keys that answer.
    wanted: ["wanted", "kind", "keys"],
    // What a player who does not see the screen is to hear, as the program
    // decides it: `kind` "screen", at a key wait just before its `wanted`,
    // `lines` the rows written since the last wait in reading order, one a
    // row; or "typed" or "erased", `lines` the one character typed into a
    // text answer or taken out of it by Backspace.
    speak: ["speak", "kind", "lines"],
    // Note `note` of meter `ladder` (0 the swing's, 1 the putt's), heard
    // `at`.
    meter: ["meter", "ladder", "note", "at"],
    // The meter stopped: the visible meter goes.
    meterStopped: ["meter-stopped"],
    // The sample `name` plays.
    samplePlaying: ["sample-playing", "name"],
    // The program waits for the sample `name`, still on its way; null
    // when it waits no more.
    sampleWaited: ["sample-waited", "name"],
    // The worker wants a fresh clock.
    clockWanted: ["clock?"],
    // A long silence in a key wait: the page may suspend its output.
    rest: ["rest"],
    // A sound while resting: the page starts its output again.
    wake: ["wake"],
    // The files handed over by `start` that read back the same, by name.
    migrated: ["migrated", "verified"],
    // The browser keeps nothing: the files live in the worker for this run.
    storageBlocked: ["storage-blocked"],
    // File `name` held what the page did not write: it is kept as
    // `backup`, `text` its content.
    damaged: ["damaged", "name", "backup", "text"],
    // A sound scheduled, while the test interface logs them: the tone or
    // sample sent to the renderer, with a tone's `counts` or a sample's
    // `end`, and `at` the frame then rendered.
    sound: ["sound", "sound"],
    // The answer `value` to the question `id`.
    answer: ["answer", "id", "value"],
    // The benchmark's sweep `sweep` (the main thread `loaded` or not)
    // begins, or ends.
    bench: ["bench", "sweep", "loaded", "begin"],
    // The program ended, `failed` with `message` or not.
    ended: ["ended", "failed", "message"],

    // --- The page's main thread to the renderer.
    // Samples' sound, name -> Float32Array of mono PCM at its rate, or
    // null for a sample that could not be had (a missing sample).
    samples: ["samples", "pcm"],
    // A key the program takes was pressed `at` while a meter sweeps: the
    // meter's notes heard after the one it takes are not played. (From the
    // program's worker too, as it takes the key; the two say the same.)
    stop: ["stop", "at"],
    // A MessagePort on which the program's worker sends its schedule.
    program: ["program", "port"],

    // --- The program's worker to the renderer, and back.
    // A tone at `frequency` Hz from frame `start` up to frame `end`; a
    // meter's note (its cues' too) says when it is `heard`.
    tone: ["tone", "frequency", "start", "end", "heard"],
    // The meter has stopped: its next note begins another sweep.
    sweepEnded: ["sweep-ended"],
    // The sample `name` from frame `start`.
    sample: ["sample", "name", "start"],
    // A sound reached the renderer `by` frames before its start: too late
    // (negative) or too far ahead, so the mapping its run kept is off.
    off: ["off", "by"],
    // The sample `name` is in the renderer (`ok`), or is missing.
    sampleIn: ["sample-in", "name", "ok"],
  };

  const tag = {};
  const message = {};
  for (const [name, [t, ...fields]] of Object.entries(messages)) {
    if (Object.values(tag).includes(t)) throw new Error(`protocol.js: the tag "${t}" is used twice`);
    tag[name] = t;
    message[name] = (values = {}) => {
      const made = { t };
      for (const field of fields) made[field] = values[field];
      return made;
    };
  }

  // What an `ask` asks, and its `args`.
  const question = {
    // {name}: the file's content, null when there is none, or
    // {unreadable: why}.
    readFile: "read-file",
    // {on}: start or stop logging the sounds scheduled (`sound`).
    logSounds: "log-sounds",
  };
  return { GolfTag: Object.freeze(tag), GolfMessage: Object.freeze(message), GolfQuestion: Object.freeze(question) };
})();
