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
// How many times a block of more than blocksPerPeriod periods must be seen
// before the period is judged too short: once may be a server catching up.
constexpr int oversizedBlocksToFit = 2;
// How many times within a second the device must run dry holding frames,
// each time again right after the last (a stream that starts may run dry
// once before its lead settles).
constexpr std::size_t runsDryToFit = 4;

}  // namespace

PcmOutputWriter::PcmOutputWriter(PcmOutput& output, SpeakerClock& clock)
    : output_(output), clock_(clock) {
  periodTime_ = frames(std::max<std::size_t>(output_.periodFrames(), 1));
}

TimePoint PcmOutputWriter::frames(std::size_t count) const {
  return TimePoint{static_cast<std::int64_t>(count) * 1'000'000'000 /
                   std::max(output_.sampleRate(), 1u)};
}

TimePoint PcmOutputWriter::lostAfter() const {
  const std::size_t block =
      std::max(largestBlock_, std::max<std::size_t>(output_.periodFrames(), 1));
  TimePoint limit = std::max<TimePoint>(minimumStall, 4 * frames(block));
  if (delayAfterWrite_ && *delayAfterWrite_ > 0) {
    limit = std::max(limit,
                     2 * frames(static_cast<std::size_t>(*delayAfterWrite_)));
  }
  return limit;
}

std::size_t PcmOutputWriter::periodToFit() const {
  const std::size_t period = output_.periodFrames();
  if (dryWhileHolding_.size() >= runsDryToFit) {
    return std::max(blocksPerPeriod * period, oversizedBlock_);
  }
  if (oversizedBlocks_ < oversizedBlocksToFit) return 0;
  return std::max(2 * period, oversizedBlock_);
}

std::size_t PcmOutputWriter::heldLimit(std::size_t count) const {
  const std::size_t period = output_.periodFrames();
  // The largest block it takes (at first its own period) and the writes
  // that may come before it is taken.
  const std::size_t needed =
      std::max({largestBlock_, wantsHeld_, period}) + 3 * count;
  return std::max(needed, keepFull_ + 2 * period);
}

void PcmOutputWriter::streamStarted() {
  framesInStream_ = 0;
  tookInStream_ = false;
  waitedToStart_ = false;
  ++streamStarts_;
  lastRoom_.reset();
}

long PcmOutputWriter::look() {
  const long room = output_.roomFrames();
  if (room < 0) return room;
  if (!output_.running()) {
    lastRoom_.reset();
    return room;
  }
  const TimePoint now = clock_.now();
  if (lastRoom_ && room > *lastRoom_) {
    // Taken by the device since the last look: it is not stalled. What it
    // took beyond what it would have played meanwhile frame by frame is a
    // block it takes at once: a server's period. (A look made late, after
    // the device has played on, is no block.)
    const auto taken = static_cast<std::size_t>(room - *lastRoom_);
    const auto played = static_cast<std::size_t>(
        (now - lastLook_).count() * output_.sampleRate() / 1'000'000'000);
    const std::size_t block = taken - std::min(taken, played);
    // It took all there was: it may want a block longer than it is let
    // hold, which grows until it is not.
    const bool emptied = room >= static_cast<long>(output_.bufferFrames());
    stalledSince_.reset();
    stalledBeforeStop_ = TimePoint{0};
    if (waitedToStart_) {
      wantsHeld_ =
          std::max(wantsHeld_, output_.bufferFrames() -
                                   static_cast<std::size_t>(*lastRoom_));
      waitedToStart_ = false;
    }
    tookInStream_ = true;
    largestBlock_ = std::max(largestBlock_, block);
    if (emptied) wantsHeld_ = std::max(wantsHeld_, taken + taken / 2);
    if (block > blocksPerPeriod * output_.periodFrames()) {
      ++oversizedBlocks_;
      oversizedBlock_ = std::max(oversizedBlock_, block);
    }
  }
  lastRoom_ = room;
  lastLook_ = now;
  return room;
}

int PcmOutputWriter::waitForRoom(TimePoint until) {
  const TimePoint before = clock_.now();
  const TimePoint left = std::max(until - before, TimePoint{0});
  const int ready =
      output_.waitForRoom(std::chrono::ceil<std::chrono::milliseconds>(left));
  // A device that says it has room but took nothing (or one that is to
  // hold no more), or whose wait answers "not now" without waiting, is not
  // asked again at once.
  if ((ready >= 0 || ready == -EAGAIN) &&
      clock_.now() - before < periodTime_ / 8) {
    clock_.sleepUntil(until);
  }
  return ready;
}

PcmWrite PcmOutputWriter::write(const std::int16_t* frames, std::size_t count,
                                const std::function<bool()>& interrupted,
                                std::optional<TimePoint> deadline) {
  const std::uint64_t before = framesInStream_;
  const unsigned startsBefore = streamStarts_;
  PcmWrite written = PcmWrite::Written;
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
      written =
          writeAll(silence.data(), keepFull_ - kept, interrupted, std::nullopt);
    }
  }
  if (written == PcmWrite::Written) {
    written = writeAll(frames, count, interrupted, deadline);
  }
  if (framesInStream_ != before || streamStarts_ != startsBefore) {
    delayAfterWrite_ = output_.delayFrames();
  }
  return written;
}

PcmWrite PcmOutputWriter::writeAll(const std::int16_t* frames,
                                   std::size_t count,
                                   const std::function<bool()>& interrupted,
                                   std::optional<TimePoint> deadline) {
  const std::size_t whole = count;
  while (count > 0) {
    if (interrupted && interrupted()) return PcmWrite::Interrupted;
    if (framesInStream_ == 0) leadIn(whole);
    const TimePoint now = clock_.now();
    if (stalledSince_ && now - *stalledSince_ > lostAfter()) {
      return PcmWrite::Lost;
    }
    long n = look();
    // Full as far as it is to be, not as far as it can be.
    bool held = false;
    if (n >= 0) {
      const long room = n;
      std::size_t fits = count;
      // A device that has not begun to take for long may want much before
      // it starts (a server's own buffer to fill): it is given silence as
      // far as it takes, and is let hold as much from then on.
      if (limitHeld_ && !tookInStream_ && !waitedToStart_ && stalledSince_ &&
          now - *stalledSince_ > lostAfter() / 2) {
        waitedToStart_ = true;
        fillWithSilence(static_cast<std::size_t>(room));
        continue;
      }
      if (limitHeld_) {
        const auto holds = static_cast<std::size_t>(
            std::max(static_cast<long>(output_.bufferFrames()) - room, 0L));
        const std::size_t limit = heldLimit(whole);
        fits = std::min(count, limit > holds ? limit - holds : 0);
      }
      held = fits == 0;
      n = held ? -EAGAIN : output_.writeSome(frames, fits);
      if (n > 0) {
        const auto taken = std::min(static_cast<std::size_t>(n), count);
        frames += taken * output_.channels();
        count -= taken;
        framesInStream_ += taken;
        tookSinceRecovery_ = true;
        stalledSince_.reset();
        stalledBeforeStop_ = TimePoint{0};
        if (output_.running()) {
          lastRoom_ = room - static_cast<long>(taken);
          lastLook_ = clock_.now();
        } else {
          lastRoom_.reset();
        }
        continue;
      }
    }
    if (n == 0 || n == -EAGAIN) {
      if (!stalledSince_) {
        stalledSince_ = now - stalledBeforeStop_;
        // What it holds now tells how long a stall of it may last.
        if (const auto delay = output_.delayFrames()) delayAfterWrite_ = delay;
      }
      if (deadline && now >= *deadline) return PcmWrite::Dropped;
      // Woken in time to give up at the deadline, or to find it lost.
      TimePoint until = now + periodTime_;
      if (deadline) until = std::min(until, *deadline);
      until = std::min(until, *stalledSince_ + lostAfter() + TimePoint{1});
      if (held) {
        // The device has room but is to play some first: as long as it
        // takes to play what is to be written.
        clock_.sleepUntil(std::min(until, now + this->frames(count)));
        continue;
      }
      const int ready = waitForRoom(until);
      if (ready >= 0 || ready == -EAGAIN) continue;
      n = ready;
    }
    if (!recover(n)) return PcmWrite::Lost;
  }
  return PcmWrite::Written;
}

void PcmOutputWriter::leadIn(std::size_t count) {
  // A server takes a whole block at its first cycle after the start: one
  // that found less would run dry at once.
  const std::size_t block = std::max(largestBlock_, wantsHeld_);
  if (!limitHeld_ || block <= output_.periodFrames()) return;
  if (output_.running()) return;
  const std::size_t room = output_.bufferFrames();
  const std::size_t lead = std::min(block, room > count ? room - count : 0);
  if (lead == 0) return;
  fillWithSilence(lead);
}

void PcmOutputWriter::fillWithSilence(std::size_t count) {
  if (count == 0) return;
  const std::vector<std::int16_t> silence(count * output_.channels(), 0);
  const long n = output_.writeSome(silence.data(), count);
  if (n > 0) {
    framesInStream_ += static_cast<std::uint64_t>(n);
    stalledSince_.reset();
  }
}

bool PcmOutputWriter::recover(long error) {
  if (error == -EPIPE) return recoverFromRunDry();
  if (error == -ESTRPIPE) return resumeFromSuspend();
  return false;
}

bool PcmOutputWriter::recoverFromRunDry() {
  if (!tookSinceRecovery_) return false;
  const TimePoint now = clock_.now();
  if (lastRoom_) {
    const auto held = static_cast<long>(output_.bufferFrames()) - *lastRoom_;
    const auto playable = (now - lastLook_).count() *
                          static_cast<std::int64_t>(output_.sampleRate()) /
                          1'000'000'000;
    if (held > playable) {
      // It wanted more at once than it held: it is let hold more. Should
      // it still run dry right after each start, its period is too short.
      const auto wanted = static_cast<std::size_t>(held);
      wantsHeld_ = std::max(wantsHeld_, wanted + wanted / 2);
      while (!dryWhileHolding_.empty() &&
             now - dryWhileHolding_.front() > std::chrono::seconds(1)) {
        dryWhileHolding_.pop_front();
      }
      if (afterRunDry_) dryWhileHolding_.push_back(now);
    }
  }
  while (!recoveries_.empty() && now - recoveries_.front() > periodTime_) {
    recoveries_.pop_front();
  }
  if (recoveries_.size() >= recoveriesPerPeriod) return false;
  recoveries_.push_back(now);
  tookSinceRecovery_ = false;
  streamStarted();
  afterRunDry_ = true;
  return output_.prepare() >= 0;
}

bool PcmOutputWriter::resumeFromSuspend() {
  const TimePoint deadline = clock_.now() + resumeTimeout;
  int rc;
  while ((rc = output_.resume()) == -EAGAIN) {
    if (clock_.now() >= deadline) return false;
    clock_.sleepUntil(clock_.now() + periodTime_);
  }
  streamStarted();
  // Some devices cannot resume (-ENOSYS): they start afresh.
  if (rc < 0) return output_.prepare() >= 0;
  return true;
}

bool PcmOutputWriter::holdsWritten() {
  const long room = look();
  return room >= 0 && room < static_cast<long>(output_.bufferFrames());
}

void PcmOutputWriter::stop() {
  output_.stop();
  streamStarted();
  afterRunDry_ = false;
  if (stalledSince_) stalledBeforeStop_ = clock_.now() - *stalledSince_;
  stalledSince_.reset();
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
