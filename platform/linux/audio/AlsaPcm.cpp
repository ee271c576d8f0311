// PcmOutput on ALSA's default playback device: 16-bit little-endian
// interleaved frames, by default small periods so that what is written is
// heard within a few milliseconds (unless a longer buffer is asked for).
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <mutex>

#include "platform/linux/audio/PcmOutput.h"

namespace golf {
namespace {

// ALSA writes its complaints to standard error by itself, which would land
// on the game's screen.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// ALSA keeps one error handler for the whole process, so setting it once serves every later open.
void silenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaErrors); });
}

// Passes ALSA's counts and negative error codes on unchanged, since PcmOutputWriter chooses its
// waits and recoveries by them. It owns the handle from construction on, and its rate, period and
// buffer are the values the device settled on, which may differ from those asked for.
class AlsaPcm : public PcmOutput {
 public:
  AlsaPcm(snd_pcm_t* pcm, unsigned rate, unsigned channels,
          snd_pcm_uframes_t period, snd_pcm_uframes_t buffer)
      : pcm_(pcm),
        rate_(rate),
        channels_(channels),
        period_(period),
        buffer_(buffer) {}
  ~AlsaPcm() override {
    // Discards whatever is still queued; a caller that wants it heard has to drain first.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  unsigned sampleRate() const override { return rate_; }
  unsigned channels() const override { return channels_; }
  std::size_t periodFrames() const override { return period_; }
  std::size_t bufferFrames() const override { return buffer_; }

  long writeSome(const std::int16_t* frames, std::size_t count) override {
    // The count is in frames, not samples: 128 stereo frames are 256 values. The handle is
    // non-blocking, so fewer may be taken, or -EAGAIN returned when there is no room.
    return snd_pcm_writei(pcm_, frames, count);
  }
  long roomFrames() override { return snd_pcm_avail(pcm_); }
  int waitForRoom(std::chrono::milliseconds timeout) override {
    return snd_pcm_wait(pcm_, static_cast<int>(timeout.count()));
  }
  int prepare() override { return snd_pcm_prepare(pcm_); }
  int resume() override { return snd_pcm_resume(pcm_); }
  int stop() override {
    const int rc = snd_pcm_drop(pcm_);
    // A drop leaves the device in the SETUP state, where writes are refused; preparing it lets the
    // next write start it again.
    return rc < 0 ? rc : snd_pcm_prepare(pcm_);
  }
  int drain() override { return snd_pcm_drain(pcm_); }
  int drainProgress() override {
    switch (snd_pcm_state(pcm_)) {
      case SND_PCM_STATE_DRAINING:
        return 1;
      // A drain that has played everything ends in SETUP, the same state a drop leaves behind.
      case SND_PCM_STATE_SETUP:
        return 0;
      case SND_PCM_STATE_XRUN:
        return -EPIPE;
      case SND_PCM_STATE_SUSPENDED:
        return -ESTRPIPE;
      default:
        return -ENODEV;
    }
  }
  bool running() override {
    return snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
  }

  std::optional<long> delayFrames() override {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm_, &delay) < 0) return std::nullopt;
    return static_cast<long>(delay);
  }

 private:
  snd_pcm_t* pcm_;
  unsigned rate_;
  unsigned channels_;
  snd_pcm_uframes_t period_;
  snd_pcm_uframes_t buffer_;
};

}  // namespace

std::unique_ptr<PcmOutput> PcmOutput::open(
    unsigned sampleRate, unsigned channels, std::string* error,
    std::optional<std::chrono::milliseconds> bufferLength,
    std::size_t periodFrames) {
  silenceAlsa();
  // The handle is a bare pointer until AlsaPcm takes it over at the end, so each failure after the
  // open has to pass it here to be closed.
  auto failed = [&](const char* what, int code, snd_pcm_t* pcm) {
    if (error != nullptr)
      *error = std::string(what) + ": " + snd_strerror(code);
    if (pcm != nullptr) snd_pcm_close(pcm);
    return nullptr;
  };

  snd_pcm_t* pcm = nullptr;
  int rc =
      snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc < 0) return failed("cannot open the audio device", rc, nullptr);

  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_hw_params_any(pcm, hw);
  unsigned rate = sampleRate;
  snd_pcm_uframes_t period = std::max<std::size_t>(periodFrames, 1);
  // At least eight periods: 128 frames give 1024. At 48000 Hz a requested 100 ms raises that to
  // 4800, while 10 ms (480 frames) leaves it at 1024.
  snd_pcm_uframes_t buffer = period * periodsInBuffer;
  if (bufferLength && bufferLength->count() > 0) {
    buffer = std::max<snd_pcm_uframes_t>(
        buffer, static_cast<snd_pcm_uframes_t>(bufferLength->count()) *
                    sampleRate / 1000);
  }
  int dir = 0;
  // Each call narrows what the next may choose, and the first failure skips the rest with its code
  // in rc. The "near" calls write the value they picked back into rate, period and buffer.
  if ((rc = snd_pcm_hw_params_set_access(pcm, hw,
                                         SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (rc = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0 ||
      (rc = snd_pcm_hw_params_set_channels(pcm, hw, channels)) < 0 ||
      (rc = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir)) < 0 ||
      (rc = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir)) <
          0 ||
      (rc = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0 ||
      (rc = snd_pcm_hw_params(pcm, hw)) < 0) {
    return failed("cannot set up the audio device", rc, pcm);
  }
  // Reads back what was really installed, because the thresholds below and the writer's reckoning
  // depend on the true sizes.
  snd_pcm_hw_params_get_period_size(hw, &period, &dir);
  snd_pcm_hw_params_get_buffer_size(hw, &buffer);

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_sw_params_current(pcm, sw);
  // Playback starts by itself once a full period is queued; a shorter first write stays silent
  // until more follows.
  snd_pcm_sw_params_set_start_threshold(pcm, sw, period);
  // A wait for room wakes only when at least a whole period is free.
  snd_pcm_sw_params_set_avail_min(pcm, sw, period);
  if ((rc = snd_pcm_sw_params(pcm, sw)) < 0) {
    return failed("cannot set up the audio device", rc, pcm);
  }
  if ((rc = snd_pcm_prepare(pcm)) < 0) {
    return failed("cannot start the audio device", rc, pcm);
  }
  return std::make_unique<AlsaPcm>(pcm, rate, channels, period, buffer);
}

std::optional<std::chrono::milliseconds> PcmOutput::bufferFromEnvironment() {
  const char* text = std::getenv("KAVRIN_AUDIO_BUFFER_MS");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  // Text after the number, as in "50ms", rejects the whole setting. A number too large for long is
  // clamped by strtol and then fails the upper bound.
  if (*end != '\0' || ms < 1 || ms > 2000) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

}  // namespace golf
