// PcmOutput on ALSA's default playback device: 16-bit little-endian
// interleaved frames, small periods so that what is written is heard within
// a few milliseconds.
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <mutex>

#include "platform/linux/PcmOutput.h"

namespace golf {
namespace {

// Counted in frames: at 48000 Hz, 128 frames last about 2.7 ms and three periods 8 ms.
constexpr snd_pcm_uframes_t wantedPeriodFrames = 128;
constexpr unsigned wantedPeriods = 3;

// ALSA writes its complaints to standard error by itself, which would land
// on the game's screen.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The handler applies to the whole process, so it is installed once however many outputs are
// opened.
void silenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaErrors); });
}

// Owns the open handle and closes it on destruction. The rate and period it reports are those the
// device settled on.
class AlsaPcm : public PcmOutput {
 public:
  AlsaPcm(snd_pcm_t* pcm, unsigned rate, unsigned channels,
          snd_pcm_uframes_t period)
      : pcm_(pcm), rate_(rate), channels_(channels), period_(period) {}
  ~AlsaPcm() override {
    // Discards queued sound instead of waiting for it; call drain first if the end must be heard.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  unsigned sampleRate() const override { return rate_; }
  unsigned channels() const override { return channels_; }
  std::size_t periodFrames() const override { return period_; }

  // Returns true once the device has accepted all frames, which is before they have been heard.
  // False means recovery failed, possibly after part of the block was taken.
  bool write(const std::int16_t* frames, std::size_t frameCount) override {
    while (frameCount > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, frameCount);
      if (n == -EAGAIN) continue;
      if (n < 0) {
        // An underrun (-EPIPE) or a suspend: start again where we are.
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
        // Neither frames nor frameCount has moved, so the same data is offered again.
        continue;
      }
      // The pointer steps in samples, the count in frames: 100 stereo frames accepted move it by
      // 200.
      frames += static_cast<std::size_t>(n) * channels_;
      frameCount -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void drain() override { snd_pcm_drain(pcm_); }

 private:
  snd_pcm_t* pcm_;
  unsigned rate_;
  unsigned channels_;
  snd_pcm_uframes_t period_;
};

}  // namespace

// Returns null on failure and describes the cause in error, unless that is null. The device may
// choose a nearby rate, so callers must produce sound at sampleRate(), not at the rate they asked
// for.
std::unique_ptr<PcmOutput> PcmOutput::open(unsigned sampleRate,
                                           unsigned channels,
                                           std::string* error) {
  silenceAlsa();
  auto failed = [&](const char* what, int code, snd_pcm_t* pcm) {
    if (error != nullptr)
      *error = std::string(what) + ": " + snd_strerror(code);
    if (pcm != nullptr) snd_pcm_close(pcm);
    return nullptr;
  };

  snd_pcm_t* pcm = nullptr;
  int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (rc < 0) return failed("cannot open the audio device", rc, nullptr);

  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  // Starts from every configuration the device offers; each call below narrows that set, and the
  // "near" calls write back the value chosen.
  snd_pcm_hw_params_any(pcm, hw);
  unsigned rate = sampleRate;
  snd_pcm_uframes_t period = wantedPeriodFrames;
  snd_pcm_uframes_t buffer = wantedPeriodFrames * wantedPeriods;
  int dir = 0;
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
  // Read back because the period in force may differ from the 128 frames requested, and the start
  // threshold below depends on it.
  snd_pcm_hw_params_get_period_size(hw, &period, &dir);
  snd_pcm_hw_params_get_buffer_size(hw, &buffer);

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_sw_params_current(pcm, sw);
  // Playback begins once one period is queued, without waiting for the buffer to fill.
  snd_pcm_sw_params_set_start_threshold(pcm, sw, period);
  snd_pcm_sw_params_set_avail_min(pcm, sw, period);
  if ((rc = snd_pcm_sw_params(pcm, sw)) < 0) {
    return failed("cannot set up the audio device", rc, pcm);
  }
  if ((rc = snd_pcm_prepare(pcm)) < 0) {
    return failed("cannot start the audio device", rc, pcm);
  }
  // The object takes over the handle here; the failures above close it themselves.
  return std::make_unique<AlsaPcm>(pcm, rate, channels, period);
}

}  // namespace golf
