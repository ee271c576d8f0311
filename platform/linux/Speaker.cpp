#include "platform/linux/Speaker.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/linux/PcmOutput.h"

namespace golf {
namespace {

constexpr unsigned sampleRate = 48000;
// The audio clock is followed as long as it keeps within this of the
// monotonic clock; beyond it (an underrun, a stall) it is set anew.
constexpr std::chrono::milliseconds maxDrift{4};

}  // namespace

std::optional<std::chrono::milliseconds> Speaker::bufferFromEnvironment() {
  const char* text = std::getenv("KAVRIN_AUDIO_BUFFER_MS");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 1 || ms > 2000) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

Speaker::Speaker(bool useAudio) : clock_(&monotonicSpeakerClock()) {
  if (!useAudio) return;
  buffer_ = bufferFromEnvironment();
  const auto buffer = buffer_;
  open_ = [buffer] { return PcmOutput::open(sampleRate, 1, nullptr, buffer); };
  pcm_ = open_();
  if (!pcm_) return;  // silent: the tones keep their timing all the same
  audible_ = true;
  deviceOpen_ = true;
  startThread();
}

Speaker::Speaker(PcmOpener open, SpeakerClock& clock,
                 std::optional<std::chrono::milliseconds> buffer)
    : open_(std::move(open)), clock_(&clock), buffer_(buffer) {
  pcm_ = open_();
  audible_ = pcm_ != nullptr;
  deviceOpen_ = audible_;
}

void Speaker::startThread() {
  // The audio thread takes no signals: they belong to the game's thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  sched_param priority{};
  priority.sched_priority = 10;
  // Without the privilege the thread simply runs at normal priority.
  pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &priority);
}

Speaker::~Speaker() {
  if (!thread_.joinable()) return;
  stopAudio();
  thread_.join();
}

void Speaker::stopAudio() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

void Speaker::start(int frequencyHz, TimePoint startedAt, TimePoint endsAt) {
  if (!audible_) return;
  std::lock_guard lock(mutex_);
  previous_ = current_;
  current_ = ToneSpan{frequencyHz, startedAt, endsAt};
  changed_.notify_all();
}

void Speaker::release() {
  if (!audible_) return;
  requestRelease();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !deviceOpen_; });
}

void Speaker::requestRelease() {
  if (!audible_) return;
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

void Speaker::resume() {
  if (!audible_) return;
  std::lock_guard lock(mutex_);
  released_ = false;
  changed_.notify_all();
}

void Speaker::noteDelay(TimePoint firstFrame, TimePoint end, TimePoint delay) {
  std::lock_guard lock(mutex_);
  // A clock set anew (after silence) may go back a little: what it
  // overlaps is replaced.
  while (!written_.empty() && written_.back().end > firstFrame) {
    written_.pop_back();
  }
  written_.push_back(WrittenPeriod{firstFrame, end, delay});
  if (written_.size() > periodsKept) written_.pop_front();
}

TimePoint Speaker::audibleTime(TimePoint played) const {
  std::lock_guard lock(mutex_);
  if (written_.empty()) return played;
  // The latest period that starts at or before it; a sound not written yet
  // takes the latest delay, one older than all that are kept the oldest.
  auto after = std::upper_bound(
      written_.begin(), written_.end(), played,
      [](TimePoint t, const WrittenPeriod& p) { return t < p.firstFrame; });
  if (after == written_.begin()) return played + written_.front().delay;
  return played + std::prev(after)->delay;
}

std::optional<TimePoint> Speaker::latestDelay() const {
  std::lock_guard lock(mutex_);
  if (written_.empty()) return std::nullopt;
  return written_.back().delay;
}

void Speaker::run() {
  while (holdDevice()) {
    const TimePoint firstFrame = waitForPeriod();
    if (!renderAndWrite(firstFrame)) {
      deviceFailed();
      continue;
    }
    noteWriteDelay(firstFrame);
    waitWhileIdle();
  }
}

bool Speaker::holdDevice() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (stop_) return false;
      if (released_) {
        pcm_.reset();
        deviceOpen_ = false;
        changed_.notify_all();
        clock_->wait(lock, changed_, std::nullopt,
                     [this] { return stop_ || !released_; });
        if (stop_) return false;
      }
    }
    if (pcm_) break;
    pcm_ = open_();
    std::lock_guard lock(mutex_);
    deviceOpen_ = pcm_ != nullptr;
    if (pcm_) break;
    // The device has gone (or another program kept it): stay silent until
    // the next release and resume.
    released_ = true;
  }
  if (!wave_ || period_.size() != pcm_->periodFrames()) {
    period_.assign(pcm_->periodFrames(), 0);
    wave_ = std::make_unique<SquareWave>(pcm_->sampleRate());
    nextFrame_ = TimePoint{0};
  }
  return true;
}

TimePoint Speaker::waitForPeriod() {
  // A period is rendered once the instants it stands for have passed, so
  // that every tone started in it is known and starts on its own frame;
  // the period's worth of delay this adds is measured with the rest. A
  // device that takes frames faster than it plays them (some ALSA plugins
  // never block) must not make this thread spin: it keeps that pace.
  const TimePoint periodTime = wave_->frameTime(period_.size());
  TimePoint now = clock_->now();
  if (nextFrame_ + periodTime > now) {
    clock_->sleepUntil(nextFrame_ + periodTime);
    now = clock_->now();
  }
  const TimePoint lag = now - (nextFrame_ + periodTime);
  // A long buffer has room to catch up on a late wake-up by writing the
  // periods missed back to back; skipping them would drain it.
  const TimePoint catchUp =
      buffer_ ? std::max<TimePoint>(maxDrift, *buffer_ / 2) : maxDrift;
  if (lag > catchUp || lag < -maxDrift) nextFrame_ = now - periodTime;
  return nextFrame_;
}

bool Speaker::renderAndWrite(TimePoint firstFrame) {
  {
    std::lock_guard lock(mutex_);
    wave_->render(period_.data(), period_.size(), firstFrame, current_,
                  previous_);
  }
  nextFrame_ = firstFrame + wave_->frameTime(period_.size());
  return pcm_->write(period_.data(), period_.size());
}

void Speaker::deviceFailed() {
  pcm_.reset();
  std::lock_guard lock(mutex_);
  deviceOpen_ = false;
  released_ = true;
}

void Speaker::noteWriteDelay(TimePoint firstFrame) {
  // Right after the write the device holds this period and what is still
  // ahead of it: the period's first frame is heard once that has been
  // played.
  const auto delay = pcm_->delayFrames();
  if (!delay) return;
  const TimePoint heard =
      clock_->now() +
      TimePoint{(*delay - static_cast<long>(period_.size())) *
                std::int64_t{1'000'000'000} / pcm_->sampleRate()};
  noteDelay(firstFrame, nextFrame_, heard - firstFrame);
}

void Speaker::waitWhileIdle() {
  // Nothing sounds and nothing is due: wait for the next tone instead of
  // playing silence, so that a game waiting for a key costs no CPU. The
  // device runs dry meanwhile and the next write starts it again.
  std::unique_lock lock(mutex_);
  if (current_.endsAt > nextFrame_ || previous_.endsAt > nextFrame_) return;
  clock_->wait(lock, changed_, std::nullopt, [this] {
    return stop_ || released_ || current_.endsAt > clock_->now();
  });
}

}  // namespace golf
