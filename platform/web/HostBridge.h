// The program's host in the browser (web/site/worker.js), as C calls: the
// cell rows, the cursor, the key wait, the tones and samples, the clocks
// and the stored files. Times are milliseconds on the performance.now()
// clock of the worker the program runs in.
#pragma once

#include <cstdint>

extern "C" {

void golf_host_draw_row(int row, const std::uint16_t* text,
                        const std::uint8_t* attributes);
void golf_host_cursor(int row, int column, int visible);

// Resolves when a key or the button arrives or at `deadlineMs` (negative:
// no deadline). Suspends the program (Asyncify) meanwhile.
void golf_host_wait(double deadlineMs);
int golf_host_button_latch();
// What the program now waits for: `kind` 0 any key, 1 a meter, 2 one of
// `keys`, 3 typed text; `keys` the page's names of the keys, one a line.
void golf_host_input_wanted(int kind, const char* keys);
// What the player is to hear: `kind` 0 the rows written since the last
// wait (said at a wait, just before golf_host_input_wanted), 1 a character
// typed into a text answer, 2 one Backspace took out; `text` its lines
// (UTF-8), one a row, parted by "\n".
void golf_host_speak(int kind, const char* text);

double golf_host_now();
double golf_host_seconds_since_midnight();
int golf_host_today();  // year * 10000 + month * 100 + day

// The tone sounds from `startsAtMs` to `endsAtMs`, its last `counts`
// counts (the page reckons no tone clock of its own).
void golf_host_tone(int frequencyHz, int counts, double startsAtMs,
                    double endsAtMs);
double golf_host_audible_time(double playedMs);
// How late a tone may be handed over and still go on the audio clock where
// it belongs.
double golf_host_tone_lead();
void golf_host_meter_note(int ladder, int note, double audibleAtMs);
void golf_host_meter_stopped();
void golf_host_sample_playing(const char* name);
// Plays a decoded sample and resolves at its end; 0 when there is no such
// sample.
int golf_host_play_sample(const char* name);

// -1 when there is no such file, -2 when it is there but cannot be read
// (golf_host_file_error then says why). The content is then copied out by
// golf_host_file_read, which must follow at once.
int golf_host_file_size(const char* name);
void golf_host_file_read(const char* name, char* out);
void golf_host_file_error(char* out, int size);
// 1 when written; else `error` (`errorSize` bytes) says why.
int golf_host_file_write(const char* name, const char* data, int length,
                         char* error, int errorSize);
// 1 when the file's lock (a Web Lock shared by every tab of the site) is
// held, after waiting for it as long as another holds it; else `error`
// says why it cannot be had. golf_host_file_unlock releases it.
int golf_host_file_lock(const char* name, char* error, int errorSize);
void golf_host_file_unlock(const char* name);

void golf_host_program_ended(int failed, const char* message);
}
