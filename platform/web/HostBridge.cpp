// Each call goes to the `golfHost` object of the worker the program runs in
// (web/site/worker.js), which passes the cells, the notes and the samples
// on to the page and keeps the stored files.
#include "platform/web/HostBridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, golf_host_draw_row, (int row, const std::uint16_t* text, const std::uint8_t* attributes), {
  golfHost.drawRow(row, HEAPU16.subarray(text >> 1, (text >> 1) + 80),
                   HEAPU8.subarray(attributes, attributes + 80));
});

EM_JS(void, golf_host_cursor, (int row, int column, int visible), {
  golfHost.placeCursor(row, column, visible !== 0);
});

// The await suspends the program through Asyncify, and golf_key_down can queue keys meanwhile. No
// result comes back: the caller looks into its own key queue to learn whether a key ended the
// wait.
EM_ASYNC_JS(void, golf_host_wait_async, (double deadlineMs), {
  await golfHost.waitForKey(deadlineMs);
});

// `kind` is the index into the array, so the order there must stay that of the numbers in the
// header. An empty `keys` has its own case because splitting an empty string gives one empty name,
// not an empty list.
EM_JS(void, golf_host_input_wanted, (int kind, const char* keys), {
  const names = UTF8ToString(keys);
  golfHost.inputWanted(["any", "meter", "keys", "text"][kind],
                       names === "" ? [] : names.split("\n"));
});

EM_JS(void, golf_host_speak, (int kind, const char* text), {
  golfHost.say(["screen", "typed", "erased"][kind], UTF8ToString(text).split("\n"));
});

EM_JS(int, golf_host_button_latch, (), {
  return golfHost.takeButtonLatch() ? 1 : 0;
});

EM_JS(double, golf_host_now, (), { return performance.now(); });

// Local time of day with its milliseconds: 13:30:15.250 gives 46800 + 1800 + 15 + 0.25 = 48615.25.
EM_JS(double, golf_host_seconds_since_midnight, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});

// getMonth() counts from 0, hence the + 1: December comes as 11 and adds 1200.
EM_JS(int, golf_host_today, (), {
  const now = new Date();
  return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
});

// The host takes `counts` last, unlike the C call, so the arguments change places here.
EM_JS(void, golf_host_tone,
      (int frequencyHz, int counts, double startsAtMs, double endsAtMs), {
        golfHost.tone(frequencyHz, startsAtMs, endsAtMs, counts);
      });

EM_JS(double, golf_host_audible_time, (double playedMs), {
  return golfHost.audibleTime(playedMs);
});

EM_JS(double, golf_host_tone_lead, (), { return golfHost.toneLeadMs(); });

EM_JS(void, golf_host_meter_note, (int ladder, int note, double audibleAtMs), {
  golfHost.meterNote(ladder, note, audibleAtMs);
});

EM_JS(void, golf_host_meter_stopped, (), { golfHost.meterStopped(); });

EM_JS(void, golf_host_sample_playing, (const char* name), {
  golfHost.samplePlaying(UTF8ToString(name));
});

EM_ASYNC_JS(int, golf_host_play_sample_async, (const char* name), {
  return (await golfHost.playSample(UTF8ToString(name))) ? 1 : 0;
});

// The stored files are read and written on their own, each a whole record:
// the program waits (Asyncify) while the storage answers.
EM_ASYNC_JS(int, golf_host_file_size_async, (const char* name), {
  const content = await golfHost.readFile(UTF8ToString(name));
  if (content === undefined) return -2;
  golfHost.fileRead = content;
  return content === null ? -1 : content.length;
});

EM_JS(void, golf_host_file_error, (char* out, int size), {
  stringToUTF8(golfHost.fileError, out, size);
});

// Hands over what the last golf_host_file_size call left in golfHost.fileRead and empties that
// slot, so each read needs a size call before it. One character becomes one byte and no closing
// zero is added: `out` needs just the size reported.
EM_JS(void, golf_host_file_read, (const char* name, char* out), {
  const content = golfHost.fileRead;
  golfHost.fileRead = null;
  for (let i = 0; i < content.length; ++i) HEAPU8[out + i] = content.charCodeAt(i);
});

// `length` bounds the data, so zero bytes in it are content. A null answer means written; any
// other is the reason, copied to `error` after the await, so that buffer must stay alive while the
// program is suspended.
EM_ASYNC_JS(int, golf_host_file_write_async, (const char* name, const char* data, int length, char* error, int errorSize), {
  const content = FileStore.byteString(HEAPU8.subarray(data, data + length));
  const failure = await golfHost.writeFile(UTF8ToString(name), content);
  if (failure === null) return 1;
  stringToUTF8(failure, error, errorSize);
  return 0;
});

EM_ASYNC_JS(int, golf_host_file_lock_async, (const char* name, char* error, int errorSize), {
  const failure = await golfHost.lockFile(UTF8ToString(name));
  if (failure === null) return 1;
  stringToUTF8(failure, error, errorSize);
  return 0;
});

// Not asynchronous, so it can run in a destructor while an exception unwinds, as withFileLocked
// has it do.
EM_JS(void, golf_host_file_unlock, (const char* name), {
  golfHost.unlockFile(UTF8ToString(name));
});

EM_JS(void, golf_host_program_ended, (int failed, const char* message), {
  golfHost.programEnded(failed !== 0, UTF8ToString(message));
});
// clang-format on

// An asynchronous call is imported under a name of its own; these give the
// other files a plain C function to call.
void golf_host_wait(double deadlineMs) { golf_host_wait_async(deadlineMs); }

int golf_host_play_sample(const char* name) {
  return golf_host_play_sample_async(name);
}

// An empty file gives 0, which callers must keep apart from the negative answers.
int golf_host_file_size(const char* name) {
  return golf_host_file_size_async(name);
}

int golf_host_file_write(const char* name, const char* data, int length,
                         char* error, int errorSize) {
  return golf_host_file_write_async(name, data, length, error, errorSize);
}

// After a 1 the caller owes a golf_host_file_unlock with the same name.
int golf_host_file_lock(const char* name, char* error, int errorSize) {
  return golf_host_file_lock_async(name, error, errorSize);
}
