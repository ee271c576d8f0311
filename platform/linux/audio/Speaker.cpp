#include "platform/linux/audio/Speaker.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/linux/audio/PcmOutput.h"

namespace golf {
namespace {

constexpr unsigned sampleRate = 48000;
// The audio clock is followed as long as it keeps within this of the
// monotonic clock; beyond it (an underrun, a stall) it is set anew.
constexpr std::chrono::milliseconds maxDrift{4};
// How often a device that stalled is asked whether it has played on.
constexpr std::chrono::milliseconds stalledPoll{10};

}  // namespace

Speaker::Speaker(bool useAudio)
    : clock_(&monotonicSpeakerClock()),
      devicePeriod_(PcmOutput::defaultPeriodFrames) {
  if (!useAudio) return;
  buffer_ = PcmOutput::bufferFromEnvironment();
  const auto buffer = buffer_;
  open_ = [buffer](std::size_t periodFrames) {
    return PcmOutput::open(sampleRate, 1, nullptr, buffer, periodFrames);
  };
  // Silent without a device: the tones keep their timing all the same.
  if (!openDevice()) return;
  audible_ = true;
  deviceOpen_ = true;
  startThread();
}

Speaker::Speaker(PcmOpener open, SpeakerClock& clock,
                 std::optional<std::chrono::milliseconds> buffer)
    : open_(std::move(open)),
      clock_(&clock),
      buffer_(buffer),
      devicePeriod_(PcmOutput::defaultPeriodFrames) {
  audible_ = openDevice();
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
  if (thread_.joinable()) {
    stopAudio();
    thread_.join();
  }
  if (closer_.joinable()) closer_.join();
}

void Speaker::stopAudio() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

void Speaker::start(int frequencyHz, TimePoint startedAt, TimePoint endsAt) {
  if (!audible_) return;
  std::lock_guard lock(mutex_);
  if (startedAt >= std::max(current_.endsAt, previous_.endsAt) +
                       TimePoint{runOfTonesAfter}) {
    ++runsOfTones_;
  }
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

TimePoint Speaker::audibleTime(TimePoint played) const {
  std::lock_guard lock(mutex_);
  if (written_.empty()) return played;
  // The latest period that starts at or before it; a sound not written yet
  // takes the latest delay, one older than all that are kept the oldest.
  auto after = std::upper_bound(
      written_.begin(), written_.end(), played,
      [](TimePoint t, const WrittenPeriod& p) { return t < p.firstFrame; });
  if (after == written_.begin()) return played + written_.front().delay;
  const WrittenPeriod& before = *std::prev(after);
  // Never written (skipped while the device stalled): heard as nothing,
  // at the instant the sound written next is.
  if (played >= before.end && after != written_.end()) {
    return after->firstFrame + after->delay;
  }
  return played + before.delay;
}

std::optional<TimePoint> Speaker::latestDelay() const {
  std::lock_guard lock(mutex_);
  if (written_.empty()) return std::nullopt;
  return written_.back().delay;
}

void Speaker::run() {
  while (holdDevice()) {
    const TimePoint firstFrame = waitForPeriod();
    const PcmWrite written = renderAndWrite(firstFrame);
    if (written == PcmWrite::Lost) deviceLost();
    if (written != PcmWrite::Written && written != PcmWrite::Dropped) {
      continue;
    }
    if (const std::size_t period = writer_->periodToFit();
        period > devicePeriod_) {
      refitDevice(period);
      continue;
    }
    if (written == PcmWrite::Written) noteWriteDelay(firstFrame);
    waitWhileIdle();
  }
  if (closer_.joinable()) closer_.join();
}

bool Speaker::holdDevice() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_) return false;
    if (released_) {
      if (pcm_) {
        // The player that asked for the device waits for it: closed here.
        lock.unlock();
        writer_.reset();
        pcm_.reset();
        lock.lock();
      }
      deviceOpen_ = false;
      changed_.notify_all();
      clock_->wait(lock, changed_, std::nullopt,
                   [this] { return stop_ || !released_; });
      openNow_ = true;
      continue;
    }
    if (pcm_) return true;
    if (openNow_ || clock_->now() >= nextOpen_ ||
        runsOfTones_ != runsAtLastOpen_) {
      openNow_ = false;
      runsAtLastOpen_ = runsOfTones_;
      lock.unlock();
      const bool opened = openDevice();
      lock.lock();
      nextOpen_ = clock_->now() + reopenEvery;
      deviceOpen_ = opened;
      continue;
    }
    // Lost: silent until it is due to be tried again. The tones keep their
    // timing; nothing here is on their path.
    clock_->wait(lock, changed_, nextOpen_, [this] {
      return stop_ || released_ || runsOfTones_ != runsAtLastOpen_;
    });
  }
}

bool Speaker::openDevice() {
  pcm_ = open_(devicePeriod_);
  if (!pcm_) return false;
  writer_ = std::make_unique<PcmOutputWriter>(*pcm_, *clock_);
  writer_->limitHeld();
  const std::size_t periodFrames = pcm_->periodFrames();
  // A long buffer is kept full but for two periods: room for the next
  // write, so that writing never waits on the device.
  if (buffer_ && pcm_->bufferFrames() > 2 * periodFrames) {
    writer_->keepFull(pcm_->bufferFrames() - 2 * periodFrames);
  }
  if (!wave_ || wave_->sampleRate() != pcm_->sampleRate()) {
    period_.assign(chunkFrames, 0);
    wave_ = std::make_unique<SquareWave>(pcm_->sampleRate());
  }
  // The audio clock starts afresh on the new device.
  nextFrame_ = TimePoint{0};
  streamStopped_ = false;
  return true;
}

void Speaker::deviceLost() {
  const bool wasIdle = streamStopped_;
  writer_.reset();
  closeOff(std::move(pcm_));
  std::lock_guard lock(mutex_);
  deviceOpen_ = false;
  // Its delays no longer hold: the tones are timed as without a device
  // until a device has measured them again.
  written_.clear();
  nextOpen_ = clock_->now() + reopenEvery;
  runsAtLastOpen_ = runsOfTones_;
  // Found lost on the first write after a rest: the server may well have
  // come back meanwhile, so it is tried once at once.
  openNow_ = wasIdle;
  changed_.notify_all();
}

void Speaker::refitDevice(std::size_t periodFrames) {
  devicePeriod_ = periodFrames;
  writer_.reset();
  closeOff(std::move(pcm_));
  {
    std::lock_guard lock(mutex_);
    written_.clear();
  }
  if (openDevice()) return;
  deviceLost();
}

void Speaker::closeOff(std::unique_ptr<PcmOutput> pcm) {
  if (closer_.joinable()) closer_.join();
  closer_ = std::thread([gone = std::move(pcm)]() mutable { gone.reset(); });
  // Started from the audio thread it would share its real-time priority;
  // a slow close must not hold up anything else.
  sched_param normal{};
  pthread_setschedparam(closer_.native_handle(), SCHED_OTHER, &normal);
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
  if (lag > catchUp() || lag < -maxDrift) nextFrame_ = now - periodTime;
  return nextFrame_;
}

TimePoint Speaker::catchUp() const {
  // A long buffer has room to catch up on a late wake-up by writing the
  // periods missed back to back; skipping them would drain it.
  return buffer_ ? std::max<TimePoint>(maxDrift, *buffer_ / 2) : maxDrift;
}

PcmWrite Speaker::renderAndWrite(TimePoint firstFrame) {
  {
    std::lock_guard lock(mutex_);
    wave_->render(period_.data(), period_.size(), firstFrame, current_,
                  previous_);
  }
  nextFrame_ = firstFrame + wave_->frameTime(period_.size());
  // A release or a stop is honoured within a period, whatever the device
  // does meanwhile. A period the device has not taken by the time the next
  // one would be skipped is given up: it would only be heard late.
  const PcmWrite written = writer_->write(
      period_.data(), period_.size(),
      [this] {
        std::lock_guard lock(mutex_);
        return stop_ || released_;
      },
      nextFrame_ + catchUp());
  if (written == PcmWrite::Written || written == PcmWrite::Dropped) {
    streamStopped_ = false;
  }
  return written;
}

void Speaker::noteWriteDelay(TimePoint firstFrame) {
  // Right after the write the device holds the last `delay` frames written
  // (through a server, some of them already in the server), in order: the
  // frame at a position of the stream is heard once those ahead of it have
  // been played.
  const auto delay = writer_->delayAfterWrite();
  if (!delay) return;
  const TimePoint now = clock_->now();
  const unsigned stream = writer_->streamStarts();
  const std::uint64_t end = writer_->framesInStream();
  const auto heardAt = [&](std::uint64_t position) {
    const auto ahead = *delay - static_cast<long>(end - position);
    return now +
           TimePoint{ahead * std::int64_t{1'000'000'000} / pcm_->sampleRate()};
  };
  const std::uint64_t start =
      end - std::min<std::uint64_t>(end, period_.size());
  const TimePoint heard = heardAt(start);
  heardEnd_ = heard + (nextFrame_ - firstFrame);
  std::lock_guard lock(mutex_);
  // A clock set anew (after silence) may go back a little: what it
  // overlaps is replaced.
  while (!written_.empty() && written_.back().end > firstFrame) {
    written_.pop_back();
  }
  // What the device still holds of the periods before is heard when it
  // says now: later than measured at their writes, should it have stalled
  // meanwhile.
  const auto held = static_cast<std::uint64_t>(std::max(*delay, 0L));
  for (auto period = written_.rbegin(); period != written_.rend(); ++period) {
    if (period->stream != stream ||
        period->streamStart + period_.size() + held <= end) {
      break;
    }
    period->delay = heardAt(period->streamStart) - period->firstFrame;
  }
  written_.push_back(
      WrittenPeriod{firstFrame, nextFrame_, heard - firstFrame, stream, start});
  if (written_.size() > periodsKept) written_.pop_front();
}

void Speaker::waitWhileIdle() {
  // Nothing sounds and nothing is due: wait for the next tone instead of
  // playing silence. A stream left to run dry keeps the device (and an
  // audio server) at work for nothing, so once the last sound written has
  // been heard, the stream is stopped; the next write starts it again.
  std::unique_lock lock(mutex_);
  if (current_.endsAt > nextFrame_ || previous_.endsAt > nextFrame_) return;
  const auto idleEnds = [this] {
    return stop_ || released_ || current_.endsAt > clock_->now();
  };
  if (!streamStopped_) {
    bool stalled = false;
    for (;;) {
      clock_->wait(lock, changed_, heardEnd_, idleEnds);
      if (idleEnds()) return;
      lock.unlock();
      const bool held = writer_->holdsWritten();
      lock.lock();
      // A device that stalled still holds what it was to have played by
      // now: it is heard when the device resumes, and then through the
      // rest of the output's delay.
      if (held) {
        stalled = true;
        heardEnd_ = clock_->now() + stalledPoll;
      } else if (stalled) {
        stalled = false;
        heardEnd_ =
            clock_->now() + wave_->frameTime(static_cast<std::size_t>(std::max(
                                writer_->delayAfterWrite().value_or(0), 0L)));
      } else {
        break;
      }
    }
    lock.unlock();
    writer_->stop();
    lock.lock();
    streamStopped_ = true;
  }
  clock_->wait(lock, changed_, std::nullopt, idleEnds);
}

}  // namespace golf
