/*
 * Simulates an audio device by arithmetic on a virtual clock: its state moves on only when a call
 * reaches `update()`, which replays the server's cycles and the scripted faults since the last
 * one. Writes start a stream when needed and add their samples to lists that the FakePcm shares
 * among its devices. Stream times are kept on the server's clock, which stands still in a stall,
 * and turned into wall time where needed. `heard()` joins chunks, streams and takes into spans of
 * sound. A run dry or a suspend must be scripted before a device is asked at or after its instant,
 * or that device passes over it.
 */
#include "linux/FakePcm.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace golf::testing {

// Rounds down to a whole nanosecond: at 48000, one frame gives 20833 and three give 62500.
// `roomAt()` and `heard()` allow for what is lost.
TimePoint FakePcm::frames(std::uint64_t count) const {
  return TimePoint{static_cast<std::int64_t>(count) * 1'000'000'000 /
                   settings_.rate};
}

std::uint64_t FakePcm::framesIn(TimePoint time) const {
  // A negative time would turn into a huge count in the unsigned arithmetic below. `pending()`
  // relies on the 0 for a block already heard to its end.
  if (time <= TimePoint{0}) return 0;
  return static_cast<std::uint64_t>(time.count()) * settings_.rate /
         1'000'000'000;
}

// With a stall over [10, 20), wall times 15 and 20 both give 10, and 25 gives 15. The early break
// needs `stalls_` in order of start.
TimePoint FakePcm::serverTime(TimePoint wall) const {
  TimePoint stopped{0};
  for (const Stretch& s : stalls_) {
    if (s.from >= wall) break;
    stopped += std::min(wall, s.until) - s.from;
  }
  return wall - stopped;
}

TimePoint FakePcm::wallTime(TimePoint server) const {
  TimePoint wall = server;
  for (const Stretch& s : stalls_) {
    // `wall` already includes the earlier stalls, so it compares with the next one's wall start.
    // With a stall over [10, 20), server time 12 gives 22, while 10 stays 10, the instant the
    // stall begins.
    if (s.from >= wall) break;
    wall += s.until - s.from;
  }
  return wall;
}

bool FakePcm::within(const std::vector<Stretch>& stretches, TimePoint at) {
  return std::any_of(stretches.begin(), stretches.end(),
                     [at](const Stretch& s) { return s.holds(at); });
}

void FakePcm::called() {
  const TimePoint now = clock_.now();
  if (now != lastCall_) {
    lastCall_ = now;
    callsAtOnce_ = 0;
  }
  // The count is shared by all devices of this FakePcm and starts again whenever the clock has
  // moved: 1000 calls at one instant pass, the next one throws.
  if (++callsAtOnce_ > 1000) {
    throw std::runtime_error("the device is asked again and again at once");
  }
}

std::optional<TimePoint> FakePcm::heardAt(const Stream& stream,
                                          std::uint64_t frame) const {
  // `playedEnd` is exclusive: with 240, frame 239 is still heard and frame 240 is not.
  if (stream.playedEnd && frame >= *stream.playedEnd) return std::nullopt;
  if (settings_.serverPeriod == 0) {
    return wallTime(stream.start + frames(frame)) + stream.serverDelay;
  }
  // Finds the first take that ends after the frame: with takes [0, 128) and [128, 256), frame 128
  // is in the second. A frame past the last take has not been taken, so it has no time yet.
  const auto take =
      std::upper_bound(stream.takes.begin(), stream.takes.end(), frame,
                       [](std::uint64_t f, const Take& t) { return f < t.to; });
  if (take == stream.takes.end() || frame < take->from) return std::nullopt;
  return wallTime(take->heardFrom + frames(frame - take->from)) +
         stream.serverDelay;
}

// One opening of the device. It keeps a reference to its FakePcm, which must outlive it, and its
// calls bring the state up to date with `update()` before they answer from it.
class FakePcm::Output : public PcmOutput {
 public:
  Output(FakePcm& pcm, int device, TimePoint openedAt, TimePoint serverDelay,
         std::size_t period, std::size_t buffer)
      : pcm_(pcm),
        device_(device),
        openedAt_(openedAt),
        serverDelay_(serverDelay),
        period_(period),
        buffer_(buffer),
        lastUpdate_(openedAt) {}
  // Closed on a thread of its own: nothing shared is touched but the count.
  ~Output() override { ++pcm_.closed_; }

  unsigned sampleRate() const override { return pcm_.settings_.rate; }
  unsigned channels() const override { return 1; }
  std::size_t periodFrames() const override { return period_; }
  std::size_t bufferFrames() const override { return buffer_; }

  long writeSome(const std::int16_t* samples, std::size_t count) override {
    update();
    const TimePoint now = pcm_.clock_.now();
    // The order of these checks decides which error wins when several apply: a lost device answers
    // -EPIPE even while writes are scripted to fail.
    if (lost()) return -EPIPE;
    if (within(pcm_.writesFail_, now)) return -EIO;
    if (state_ == State::Suspended) return -ESTRPIPE;
    if (state_ == State::RunDry) return -EPIPE;
    if (state_ == State::Setup || state_ == State::Draining) return -EBADFD;
    if (within(pcm_.takesNothing_, now)) return -EAGAIN;
    // Must come before the room is worked out: it sets the counts to zero, so a new stream has the
    // whole buffer free.
    if (state_ == State::Prepared) startStream();
    const std::size_t room = buffer_ - held();
    if (room == 0) return -EAGAIN;
    const std::size_t n = std::min(room, count);
    pcm_.chunks_.push_back(Chunk{
        stream_, written_, std::vector<std::int16_t>(samples, samples + n)});
    written_ += n;
    // The start set by the first write is replaced once enough is held: with a threshold of 256
    // and writes of 128, the second write sets it.
    if (!playsYet_ && written_ >= pcm_.settings_.startsWhenHolding) {
      stream().start = pcm_.serverTime(now);
      playsYet_ = true;
    }
    return static_cast<long>(n);
  }

  long roomFrames() override {
    update();
    if (lost() || state_ == State::RunDry) return -EPIPE;
    if (state_ == State::Suspended) return -ESTRPIPE;
    return static_cast<long>(buffer_ - held());
  }

  int waitForRoom(std::chrono::milliseconds timeout) override {
    update();
    if (lost() || state_ == State::RunDry) return -EPIPE;
    if (state_ == State::Suspended) return -ESTRPIPE;
    // A device that takes nothing still says it has room.
    if (within(pcm_.takesNothing_, pcm_.clock_.now())) return 1;
    // Only a running stream has something to wait for; in the other states the write that follows
    // gives the answer.
    if (state_ != State::Running) return 1;
    if (buffer_ - held() >= period_) return 1;
    if (within(pcm_.waitsAnswerNotNow_, pcm_.clock_.now())) return -EAGAIN;
    const TimePoint deadline = pcm_.clock_.now() + timeout;
    // Wakes at the earliest instant a period can fit, or at the deadline. The second update
    // applies what happened during the sleep, such as an outage, before the answer is chosen.
    pcm_.clock_.sleepUntil(std::min(roomAt(), deadline));
    update();
    if (lost() || state_ == State::RunDry) return -EPIPE;
    return buffer_ - held() >= period_ ? 1 : 0;
  }

  int prepare() override {
    update();
    // Has to precede the change of state, since `endStream()` does nothing for a device that is
    // already prepared.
    endStream(pcm_.clock_.now());
    state_ = State::Prepared;
    return 0;  // also once the server has gone
  }

  int resume() override {
    update();
    if (state_ != State::Suspended) return 0;
    // With two tries scripted, the calls answer -EAGAIN, -EAGAIN and then 0, or -ENOSYS if it
    // cannot resume; it then stays suspended until `prepare()` or `stop()`.
    if (wakingTries_ > 0) {
      --wakingTries_;
      return -EAGAIN;
    }
    if (!resumes_) return -ENOSYS;
    state_ = State::Prepared;
    return 0;
  }

  int stop() override {
    update();
    TimePoint lastHeard{0};
    // Worked out before `endStream()`, after which the dropped frames have no time. The check on
    // `written_` keeps `written_ - 1` from wrapping, and the quarter of the maximum leaves room to
    // add a frame.
    if (playing() && written_ > 0) {
      // Not even taken by the server yet: it would be heard some day.
      lastHeard =
          pcm_.heardAt(stream(), written_ - 1).value_or(TimePoint::max() / 4) +
          pcm_.frames(1);
    }
    pcm_.stops_.push_back(Stop{pcm_.clock_.now(), lastHeard});
    endStream(pcm_.clock_.now());
    state_ = State::Prepared;
    return 0;
  }

  int drain() override {
    update();
    if (lost() || state_ == State::RunDry) return -EPIPE;
    if (pcm_.drainFails_) return -EIO;
    // With nothing playing, the drain is over at once. Otherwise -EAGAIN tells the caller to poll
    // `drainProgress()`, where `update()` moves the state to Setup when the sound is out.
    if (state_ != State::Running) {
      state_ = State::Setup;
      return 0;
    }
    state_ = State::Draining;
    return -EAGAIN;
  }
  int drainProgress() override {
    update();
    if (lost()) return -EPIPE;
    return state_ == State::Draining ? 1 : 0;
  }
  bool running() override {
    update();
    return state_ == State::Running;
  }

  std::optional<long> delayFrames() override {
    update();
    if (lost() || state_ == State::RunDry || state_ == State::Suspended) {
      return std::nullopt;
    }
    // The server's delay in frames: 10 ms at 48000 is 480.
    const auto server =
        serverDelay_.count() * pcm_.settings_.rate / 1'000'000'000;
    return static_cast<long>(held() + pending()) + static_cast<long>(server);
  }

 private:
  // The first write leads from Prepared to Running. RunDry and Setup are left through `prepare()`
  // or `stop()`, and a scripted suspend can strike in any state.
  enum class State { Prepared, Running, RunDry, Suspended, Draining, Setup };

  bool quantum() const { return pcm_.settings_.serverPeriod > 0; }
  TimePoint cycleTime() const {
    return pcm_.frames(pcm_.settings_.serverPeriod);
  }
  // Looked up by index on each use, because a stream started by another device can move the
  // vector's elements. Valid only once `startStream()` has run.
  Stream& stream() { return pcm_.streams_[stream_]; }
  bool playing() const {
    return state_ == State::Running || state_ == State::Draining;
  }

  void startStream() {
    pcm_.streams_.push_back(Stream{device_,
                                   pcm_.serverTime(pcm_.clock_.now()),
                                   serverDelay_,
                                   std::nullopt,
                                   {}});
    stream_ = pcm_.streams_.size() - 1;
    state_ = State::Running;
    written_ = 0;
    taken_ = 0;
    playsYet_ = pcm_.settings_.startsWhenHolding == 0;
  }

  // Frames played (frame by frame) or taken (by a server's cycles) by now.
  std::uint64_t consumed() {
    if (!playsYet_) return 0;
    if (quantum()) return taken_;
    const TimePoint played =
        pcm_.serverTime(pcm_.clock_.now()) - stream().start;
    return std::min<std::uint64_t>(pcm_.framesIn(played), written_);
  }
  // Frames written and not yet played.
  std::size_t held() {
    if (!playing()) return 0;
    return static_cast<std::size_t>(written_ - consumed());
  }
  // Frames the server took and has not played yet.
  std::size_t pending() {
    if (!playing() || !quantum()) return 0;
    // The block taken at the last cycle, and what is left of the one
    // before, heard meanwhile.
    const TimePoint now = pcm_.serverTime(pcm_.clock_.now());
    const std::vector<Take>& takes = stream().takes;
    std::uint64_t left = 0;
    for (std::size_t i = takes.size() >= 2 ? takes.size() - 2 : 0;
         i < takes.size(); ++i) {
      const Take& take = takes[i];
      const TimePoint end = take.heardFrom + pcm_.frames(take.to - take.from);
      // A block not yet begun counts whole, one being heard by what remains. Halfway through a 10
      // ms cycle at 48000, the newest block ends in 15 ms (720 frames, capped at 480) and the one
      // before in 5 ms (240), so 720 are left.
      left += std::min(pcm_.framesIn(end - now), take.to - take.from);
    }
    return static_cast<std::size_t>(left);
  }
  // When there is next room for a period, at the earliest.
  TimePoint roomAt() {
    if (!quantum()) {
      // The number of frames that must have been played: with 384 written, a buffer of 384 and a
      // period of 128, it is 128. Callers come here only when less than a period is free, so it
      // does not go below zero. The extra nanosecond makes up for rounding: `frames(128)` is
      // 2666666 ns, which `framesIn()` counts as only 127 frames.
      const std::uint64_t frame = written_ + period_ - buffer_;
      return pcm_.wallTime(stream().start + pcm_.frames(frame)) + TimePoint{1};
    }
    const TimePoint now = pcm_.serverTime(pcm_.clock_.now());
    // The cycle at this very instant has already run in `update()`, so the next is wanted: with
    // cycles of 10 ms, 25 gives 30 and 30 gives 40.
    const auto cycle = now.count() / cycleTime().count() + 1;
    return pcm_.wallTime(cycle * cycleTime());
  }

  // What the server takes at its cycle `cycle`: a whole block, unless its
  // block is too long for the device's period.
  std::uint64_t cycleTakes() const {
    const std::size_t block = pcm_.settings_.serverPeriod;
    // What a server's ALSA plugin passes on at once: four periods.
    if (block <= 4 * period_) return block;
    // With a period of 128, a block of 512 is taken whole, while one of 2048 is cut to 1024.
    return std::min<std::uint64_t>(block, 8 * period_);
  }
  // The server's cycles in (from, to].
  void runCycles(TimePoint from, TimePoint to) {
    if (!quantum() || !playing()) return;
    const TimePoint cycle = cycleTime();
    // Cycles fall on multiples of the cycle time on the server's clock, whenever the stream began.
    // Leaving out `from` and including `to` lets successive ranges meet without repeating a cycle:
    // from 10 to 30, cycles of 10 give 20 and 30. Within a stall the range is empty.
    const std::int64_t first =
        pcm_.serverTime(from).count() / cycle.count() + 1;
    const std::int64_t last = pcm_.serverTime(to).count() / cycle.count();
    for (std::int64_t k = first; k <= last; ++k) {
      if (k * cycle <= stream().start) continue;
      const std::uint64_t take = std::min(cycleTakes(), written_ - taken_);
      // Nothing to take leaves no entry and the stream goes on running: through a server's cycles,
      // an empty buffer is a gap in the sound, not a run dry.
      if (take == 0) continue;
      stream().takes.push_back(Take{taken_, taken_ + take, (k + 1) * cycle});
      taken_ += take;
    }
  }

  bool lost() const {
    const TimePoint now = pcm_.clock_.now();
    // Depends on the opening time alone, so a device open when an outage starts stays lost after
    // its end, and one opened at its end is not affected.
    return std::any_of(
        pcm_.outages_.begin(), pcm_.outages_.end(),
        [&](const Stretch& s) { return openedAt_ < s.from && now >= s.from; });
  }

  // What happened to the device since it was last asked, in order.
  void update() {
    pcm_.called();
    const TimePoint now = pcm_.clock_.now();
    auto since = [&](TimePoint t) { return t > lastUpdate_ && t <= now; };
    std::vector<TimePoint> events;
    for (const TimePoint t : pcm_.runsDry_) {
      if (since(t)) events.push_back(t);
    }
    for (const Suspend& s : pcm_.suspends_) {
      if (since(s.at)) events.push_back(s.at);
    }
    // Faults are applied in order of time, with the cycles before each run first, so that blocks
    // taken before a fault still count as played. An instant listed twice does no harm: by the
    // second pass the state has already changed.
    std::sort(events.begin(), events.end());
    TimePoint from = lastUpdate_;
    for (const TimePoint t : events) {
      runCycles(from, t);
      from = t;
      if (std::find(pcm_.runsDry_.begin(), pcm_.runsDry_.end(), t) !=
              pcm_.runsDry_.end() &&
          state_ == State::Running) {
        endStream(t);
        state_ = State::RunDry;
      }
      for (const Suspend& s : pcm_.suspends_) {
        // Of two suspends at one instant, the first scripted sets the tries and the outcome.
        if (s.at == t && state_ != State::Suspended) {
          if (playing()) endStream(t);
          state_ = State::Suspended;
          wakingTries_ = s.wakingTries;
          resumes_ = s.resumes;
        }
      }
    }
    runCycles(from, now);
    if (!quantum() && playing() && playsYet_) {
      // Fed just in time, it goes on; drained, it is done.
      const TimePoint playedTo = stream().start + pcm_.frames(written_);
      const TimePoint server = pcm_.serverTime(now);
      // 384 frames at 48000 last 8 ms: a write at exactly 8 ms still continues the stream, one a
      // nanosecond later finds it dry.
      if (state_ == State::Running && playedTo < server) {
        stream().playedEnd = written_;
        state_ = State::RunDry;
      }
      if (state_ == State::Draining && playedTo <= server &&
          !pcm_.drainsForEver_) {
        stream().playedEnd = written_;
        state_ = State::Setup;
      }
    }
    // A drain through a server ends only when its last block has been heard, not when it has been
    // taken.
    if (quantum() && state_ == State::Draining && taken_ == written_ &&
        pending() == 0 && !pcm_.drainsForEver_) {
      state_ = State::Setup;
    }
    lastUpdate_ = now;
  }

  // Frames the device has not played by `at` are never heard (a server
  // plays what it has taken).
  void endStream(TimePoint at) {
    if (!playing() && state_ != State::RunDry) return;
    // The first end stands: preparing after a run dry must not change how much was played.
    if (stream().playedEnd) return;
    if (quantum()) {
      stream().playedEnd = taken_;
      return;
    }
    // Of 384 frames stopped 5 ms after the start at 48000, 240 were played, so frames 240 to 383
    // are never heard.
    const TimePoint played = pcm_.serverTime(at) - stream().start;
    stream().playedEnd =
        std::min<std::uint64_t>(pcm_.framesIn(played), written_);
  }

  FakePcm& pcm_;
  int device_;
  TimePoint openedAt_;
  TimePoint serverDelay_;
  std::size_t period_;
  std::size_t buffer_;
  // Faults and cycles up to this instant have been applied; it begins at the opening, so earlier
  // ones do not touch this device.
  TimePoint lastUpdate_;
  State state_ = State::Prepared;
  std::size_t stream_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t taken_ = 0;
  bool playsYet_ = true;
  int wakingTries_ = 0;
  bool resumes_ = true;
};

FakePcm::FakePcm(VirtualSpeakerClock& clock, FakePcmSettings settings)
    : clock_(clock), settings_(settings) {}

PcmOpener FakePcm::opener() {
  return [this](std::size_t period) -> std::unique_ptr<PcmOutput> {
    const TimePoint now = clock_.now();
    // Counted before the refusal, so attempts include those made during an outage, while
    // `periods_` and `opened_` grow only with devices really opened.
    ++attempts_;
    if (within(outages_, now)) return nullptr;
    TimePoint delay = settings_.serverDelay;
    if (laterDelay_ && now >= laterDelay_->first) delay = laterDelay_->second;
    // Keeps the settings' ratio: 384 frames for a period of 128 become 768 for one of 256. The
    // settings' period must not be zero.
    const std::size_t buffer =
        std::max(settings_.bufferFrames * period / settings_.periodFrames,
                 PcmOutput::periodsInBuffer * period);
    periods_.push_back(period);
    return std::make_unique<Output>(*this, ++opened_, now, delay, period,
                                    buffer);
  };
}

std::unique_ptr<PcmOutput> FakePcm::open() {
  return opener()(settings_.periodFrames);
}

void FakePcm::stalls(Stretch stalled) {
  stalls_.push_back(stalled);
  // `serverTime()` and `wallTime()` stop at the first stall that is too late, so the order must
  // hold after each addition.
  std::sort(stalls_.begin(), stalls_.end(),
            [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
}

void FakePcm::suspendedAt(TimePoint at, int wakingTries, bool resumes) {
  suspends_.push_back(Suspend{at, wakingTries, resumes});
}

void FakePcm::serverDelayFrom(TimePoint at, TimePoint delay) {
  // Only one later delay is kept: another call replaces it. Devices already open keep the delay
  // they were opened with.
  laterDelay_ = std::make_pair(at, delay);
}

std::vector<HeardSpan> FakePcm::heard() const {
  std::vector<HeardSpan> spans;
  bool inSound = false;
  const TimePoint frame = frames(1);
  for (const Chunk& chunk : chunks_) {
    const Stream& stream = streams_[chunk.stream];
    for (std::size_t i = 0; i < chunk.samples.size(); ++i) {
      const std::optional<TimePoint> at = heardAt(stream, chunk.position + i);
      if (!at) {
        inSound = false;
        continue;
      }
      const bool sounds = chunk.samples[i] != 0;
      // `inSound` is true only after a span was added, so `back()` is valid here. The 2 ns absorb
      // rounding: frame 2 starts at 41666 and ends at 62499, but frame 3 starts at 62500. A silent
      // or unheard frame clears `inSound`, and the next sound opens a new span.
      const bool follows = inSound && spans.back().device == stream.device &&
                           *at - spans.back().end <= TimePoint{2};
      if (sounds && follows) {
        spans.back().end = *at + frame;
      } else if (sounds) {
        spans.push_back(HeardSpan{stream.device, *at, *at + frame});
      }
      inSound = sounds;
    }
  }
  return spans;
}

}  // namespace golf::testing
