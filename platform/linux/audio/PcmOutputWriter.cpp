#include "platform/linux/audio/PcmOutputWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace golf {
namespace {

// A device still waking from a suspend after this long is lost.
constexpr std::chrono::seconds resumeTimeout{1};
// A drain may take this much longer than the device said it would.
constexpr std::chrono::seconds drainGrace{1};

}  // namespace

PcmOutputWriter::PcmOutputWriter(PcmOutput& output, SpeakerClock& clock)
    : output_(output), clock_(clock) {
  periodTime_ = frames(std::max<std::size_t>(output_.periodFrames(), 1));
}

TimePoint PcmOutputWriter::frames(std::size_t count) const {
  return TimePoint{static_cast<std::int64_t>(count) * 1'000'000'000 /
                   std::max(output_.sampleRate(), 1u)};
}

PcmWrite PcmOutputWriter::write(const std::int16_t* frames, std::size_t count,
                                const std::function<bool()>& interrupted) {
  if (keepFull_ > 0) {
    // Run dry (after silence, when nothing was written) or not started:
    // fill up with silence first. A device that is merely a little low is
    // left alone, so that no gap is put into a sounding tone.
    long held = 0;
    if (output_.running())
      held = std::max(output_.delayFrames().value_or(0), 0L);
    const auto kept = static_cast<std::size_t>(held);
    if (kept < keepFull_ / 2) {
      const std::vector<std::int16_t> silence(
          (keepFull_ - kept) * output_.channels(), 0);
      const PcmWrite filled =
          writeAll(silence.data(), keepFull_ - kept, interrupted);
      if (filled != PcmWrite::Written) return filled;
    }
  }
  return writeAll(frames, count, interrupted);
}

PcmWrite PcmOutputWriter::writeAll(const std::int16_t* frames,
                                   std::size_t count,
                                   const std::function<bool()>& interrupted) {
  const auto waitLimit =
      std::chrono::ceil<std::chrono::milliseconds>(periodTime_);
  int waits = 0;
  while (count > 0) {
    if (interrupted && interrupted()) return PcmWrite::Interrupted;
    long n = output_.writeSome(frames, count);
    if (n > 0) {
      const auto taken = std::min(static_cast<std::size_t>(n), count);
      frames += taken * output_.channels();
      count -= taken;
      tookSinceRecovery_ = true;
      waits = 0;
      continue;
    }
    if (n == 0 || n == -EAGAIN) {
      if (++waits > lostAfterWaits) return PcmWrite::Lost;
      const int ready = output_.waitForRoom(waitLimit);
      if (ready >= 0 || ready == -EAGAIN) continue;
      n = ready;
    }
    if (!recover(n)) return PcmWrite::Lost;
  }
  return PcmWrite::Written;
}

bool PcmOutputWriter::recover(long error) {
  if (error == -EPIPE) return recoverFromRunDry();
  if (error == -ESTRPIPE) return resumeFromSuspend();
  return false;
}

bool PcmOutputWriter::recoverFromRunDry() {
  if (!tookSinceRecovery_) return false;
  const TimePoint now = clock_.now();
  while (!recoveries_.empty() && now - recoveries_.front() > periodTime_) {
    recoveries_.pop_front();
  }
  if (recoveries_.size() >= recoveriesPerPeriod) return false;
  recoveries_.push_back(now);
  tookSinceRecovery_ = false;
  return output_.prepare() >= 0;
}

bool PcmOutputWriter::resumeFromSuspend() {
  const TimePoint deadline = clock_.now() + resumeTimeout;
  int rc;
  while ((rc = output_.resume()) == -EAGAIN) {
    if (clock_.now() >= deadline) return false;
    clock_.sleepUntil(clock_.now() + periodTime_);
  }
  // Some devices cannot resume (-ENOSYS): they start afresh.
  if (rc < 0) return output_.prepare() >= 0;
  return true;
}

bool PcmOutputWriter::drain() {
  const long held = std::max(output_.delayFrames().value_or(0), 0L);
  const TimePoint deadline =
      clock_.now() + frames(static_cast<std::size_t>(held)) + drainGrace;
  const int rc = output_.drain();
  if (rc == 0) return true;
  if (rc != -EAGAIN) return false;
  int progress;
  while ((progress = output_.drainProgress()) == 1) {
    if (clock_.now() >= deadline) {
      output_.stop();
      return false;
    }
    clock_.sleepUntil(clock_.now() + periodTime_);
  }
  return progress == 0;
}

}  // namespace golf
