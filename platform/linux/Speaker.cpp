#include "platform/linux/Speaker.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/linux/PcmOutput.h"

namespace golf {
namespace {

constexpr unsigned sampleRate = 48000;
// The audio clock is followed as long as it keeps within this of the
// monotonic clock; beyond it (an underrun, a stall) it is set anew.
constexpr std::chrono::milliseconds maxDrift{4};

TimePoint monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) +
         std::chrono::nanoseconds(now.tv_nsec);
}

void sleepUntil(TimePoint instant) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(instant);
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds.count());
  until.tv_nsec = static_cast<long>((instant - seconds).count());
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) ==
         EINTR) {
  }
}

}  // namespace

Speaker::Speaker(bool useAudio) {
  if (!useAudio) return;
  std::string error;
  pcm_ = PcmOutput::open(sampleRate, 1, &error);
  if (!pcm_) return;  // silent: the tones keep their timing all the same
  audible_ = true;
  deviceOpen_ = true;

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
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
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
  std::unique_lock lock(mutex_);
  released_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !deviceOpen_; });
}

void Speaker::resume() {
  if (!audible_) return;
  std::lock_guard lock(mutex_);
  released_ = false;
  changed_.notify_all();
}

void Speaker::run() {
  std::vector<std::int16_t> period;
  std::unique_ptr<SquareWave> wave;
  TimePoint clock{0};  // the instant of the next frame on the audio clock
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (stop_) return;
      if (released_) {
        pcm_.reset();
        deviceOpen_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return stop_ || !released_; });
        if (stop_) return;
      }
    }
    if (!pcm_) {
      pcm_ = PcmOutput::open(sampleRate, 1, nullptr);
      std::lock_guard lock(mutex_);
      deviceOpen_ = pcm_ != nullptr;
      if (!pcm_) {
        // The device has gone (or another program kept it): stay silent
        // until the next release and resume.
        released_ = true;
        continue;
      }
    }
    if (!wave || period.size() != pcm_->periodFrames()) {
      period.assign(pcm_->periodFrames(), 0);
      wave = std::make_unique<SquareWave>(pcm_->sampleRate());
      clock = TimePoint{0};
    }
    // Frames are timed as if played now: the device's small buffer delays
    // every tone by the same few milliseconds, so lengths are exact.
    TimePoint now = monotonicNow();
    // A device that takes frames faster than it plays them (some ALSA
    // plugins never block) must not make this thread spin: keep at most one
    // period ahead of the clock.
    const TimePoint periodTime = wave->frameTime(period.size());
    if (clock - now > periodTime) {
      sleepUntil(clock - periodTime);
      now = monotonicNow();
    }
    if (clock - now > maxDrift || now - clock > maxDrift) clock = now;
    {
      std::lock_guard lock(mutex_);
      wave->render(period.data(), period.size(), clock, current_, previous_);
    }
    clock += wave->frameTime(period.size());
    if (!pcm_->write(period.data(), period.size())) {
      pcm_.reset();
      std::lock_guard lock(mutex_);
      deviceOpen_ = false;
      released_ = true;
      continue;
    }
    // Nothing sounds and nothing is due: wait for the next tone instead of
    // playing silence, so that a game waiting for a key costs no CPU. The
    // device runs dry meanwhile and the next write starts it again.
    std::unique_lock lock(mutex_);
    if (current_.endsAt <= clock && previous_.endsAt <= clock) {
      changed_.wait(lock, [this] {
        return stop_ || released_ || current_.endsAt > monotonicNow();
      });
    }
  }
}

}  // namespace golf
