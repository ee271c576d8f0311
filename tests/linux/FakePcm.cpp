/*
 * Simulates a sound device by arithmetic on a virtual clock: nothing plays in the background, and
 * what has been played is worked out from the time since the stream started. Each opening yields
 * an Output with its own state, while the scripted faults, the recorded chunks and the counters
 * are shared in FakePcm. The Output's stream operations first call update(), which applies the
 * faults that fell due since the previous call, and then act on the resulting state. Accepted
 * samples are stored with the instant they will be heard and cut back if the stream is dropped, so
 * heard() can rebuild the sound from what remains.
 */
#include "linux/FakePcm.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace golf::testing {

// The length of `count` frames in nanoseconds, rounded down: 128 frames at 48000 Hz give 2666666.
// The rounding matters wherever an instant is turned back into frames.
TimePoint FakePcm::frames(std::size_t count) const {
  return TimePoint{static_cast<std::int64_t>(count) * 1'000'000'000 /
                   settings_.rate};
}

bool FakePcm::within(const std::vector<Stretch>& stretches, TimePoint at) {
  return std::any_of(stretches.begin(), stretches.end(),
                     [at](const Stretch& s) { return s.holds(at); });
}

// The count is shared by every opening and starts again once the clock has moved. The 1001st call
// at one instant throws, which ends a loop that would otherwise spin for ever on a clock that
// stands still.
void FakePcm::called() {
  const TimePoint now = clock_.now();
  if (now != lastCall_) {
    lastCall_ = now;
    callsAtOnce_ = 0;
  }
  if (++callsAtOnce_ > 1000) {
    throw std::runtime_error("the device is asked again and again at once");
  }
}

// One opening of the device, as a state machine. It holds a reference to its FakePcm, which must
// outlive it, and a fixed server delay chosen when it was opened.
class FakePcm::Output : public PcmOutput {
 public:
  Output(FakePcm& pcm, int device, TimePoint openedAt, TimePoint serverDelay)
      : pcm_(pcm),
        device_(device),
        openedAt_(openedAt),
        serverDelay_(serverDelay),
        lastUpdate_(openedAt) {}
  ~Output() override { ++pcm_.closed_; }

  unsigned sampleRate() const override { return pcm_.settings_.rate; }
  unsigned channels() const override { return 1; }
  std::size_t periodFrames() const override {
    return pcm_.settings_.periodFrames;
  }
  std::size_t bufferFrames() const override {
    return pcm_.settings_.bufferFrames;
  }

  long writeSome(const std::int16_t* samples, std::size_t count) override {
    update();
    const TimePoint now = pcm_.clock_.now();
    // The order of these checks decides which error wins when several apply: a lost server hides
    // all the others. A device that takes nothing returns before the state changes, so a prepared
    // stream stays prepared.
    if (lost()) return -EPIPE;
    if (within(pcm_.writesFail_, now)) return -EIO;
    if (state_ == State::Suspended) return -ESTRPIPE;
    if (state_ == State::RunDry) return -EPIPE;
    if (state_ == State::Setup || state_ == State::Draining) return -EBADFD;
    if (within(pcm_.takesNothing_, now)) return -EAGAIN;
    // The first write starts the stream's timeline, and frame numbers count from zero again.
    if (state_ == State::Prepared) {
      state_ = State::Running;
      start_ = now;
      written_ = 0;
    }
    const std::size_t room = bufferFrames() - held();
    if (room == 0) return -EAGAIN;
    // A write may be partial: with an empty buffer of 384 frames, a write of 500 takes 384 and the
    // caller must offer the rest again.
    const std::size_t n = std::min(room, count);
    pcm_.chunks_.push_back(
        Chunk{device_, instantOf(written_) + serverDelay_,
              std::vector<std::int16_t>(samples, samples + n)});
    written_ += n;
    return static_cast<long>(n);
  }

  int waitForRoom(std::chrono::milliseconds timeout) override {
    update();
    if (lost() || state_ == State::RunDry) return -EPIPE;
    if (state_ == State::Suspended) return -ESTRPIPE;
    // A device that takes nothing still says it has room.
    if (within(pcm_.takesNothing_, pcm_.clock_.now())) return 1;
    if (state_ != State::Running) return 1;
    if (bufferFrames() - held() >= periodFrames()) return 1;
    // Room for a period comes when all but bufferFrames() - periodFrames() of the written frames
    // have played. The extra nanosecond makes up for rounding down: at 2666666 ns only 127 frames
    // count as played, at 2666667 ns 128 do. The subtraction cannot wrap, since more than that
    // many frames are still held here.
    const TimePoint roomAt =
        instantOf(written_ + periodFrames() - bufferFrames()) + TimePoint{1};
    const TimePoint deadline = pcm_.clock_.now() + timeout;
    pcm_.clock_.sleepUntil(std::min(roomAt, deadline));
    update();
    return pcm_.clock_.now() >= roomAt ? 1 : 0;
  }

  int prepare() override {
    update();
    dropHeld();
    state_ = State::Prepared;
    return 0;  // also once the server has gone
  }

  int resume() override {
    update();
    if (state_ != State::Suspended) return 0;
    if (wakingTries_ > 0) {
      --wakingTries_;
      return -EAGAIN;
    }
    // Without resume support the state stays Suspended, and prepare() is the way out. A successful
    // resume leads to Prepared, so the next write begins a new timeline.
    if (!resumes_) return -ENOSYS;
    state_ = State::Prepared;
    return 0;
  }

  int stop() override {
    update();
    // This must be read before dropHeld(), which removes the frames not yet played. The last chunk
    // of this device wins; without one the value stays zero.
    TimePoint lastHeard{0};
    for (const Chunk& chunk : pcm_.chunks_) {
      if (chunk.device == device_) {
        lastHeard = chunk.heardAt + pcm_.frames(chunk.samples.size());
      }
    }
    pcm_.stops_.push_back(Stop{pcm_.clock_.now(), lastHeard});
    dropHeld();
    state_ = State::Prepared;
    return 0;
  }

  int drain() override {
    update();
    if (lost() || state_ == State::RunDry) return -EPIPE;
    if (state_ != State::Running) {
      state_ = State::Setup;
      return 0;
    }
    // The drain goes on while the clock runs, so the caller polls drainProgress() until it returns
    // 0. By then the state is Setup, in which writes fail until prepare().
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
    // The delay in frames: 10 ms at 48000 Hz adds 480 to what the buffer holds.
    const auto server =
        serverDelay_.count() * pcm_.settings_.rate / 1'000'000'000;
    return static_cast<long>(held()) + static_cast<long>(server);
  }

 private:
  enum class State { Prepared, Running, RunDry, Suspended, Draining, Setup };

  TimePoint instantOf(std::size_t frame) const {
    return start_ + pcm_.frames(frame);
  }
  bool playing() const {
    return state_ == State::Running || state_ == State::Draining;
  }
  // Frames written and not yet played.
  std::size_t held() const {
    if (!playing()) return 0;
    const TimePoint since = pcm_.clock_.now() - start_;
    const auto played = static_cast<std::size_t>(
        since.count() * pcm_.settings_.rate / 1'000'000'000);
    // The clock may be past the last written frame, so the played count is capped to keep the
    // unsigned subtraction from wrapping.
    return written_ - std::min(played, written_);
  }
  bool lost() const {
    const TimePoint now = pcm_.clock_.now();
    // The outage's end is not looked at: a device opened before it began stays lost after the
    // server returns, and a new one must be opened.
    return std::any_of(
        pcm_.outages_.begin(), pcm_.outages_.end(),
        [&](const Stretch& s) { return openedAt_ < s.from && now >= s.from; });
  }

  // What happened to the device since it was last asked.
  void update() {
    pcm_.called();
    const TimePoint now = pcm_.clock_.now();
    // Events count when they lie after the previous update and up to now, so each is applied once,
    // and those from before the opening never are. This is why lastUpdate_ moves only at the end.
    auto since = [&](TimePoint t) { return t > lastUpdate_ && t <= now; };
    for (const TimePoint t : pcm_.runsDry_) {
      if (since(t) && state_ == State::Running) {
        forgetFrom(t);
        state_ = State::RunDry;
      }
    }
    for (const Suspend& s : pcm_.suspends_) {
      if (since(s.at) && state_ != State::Suspended) {
        // What was played before the suspend stays recorded. The check comes before the state
        // changes, as playing() depends on it.
        if (playing()) forgetFrom(s.at);
        state_ = State::Suspended;
        wakingTries_ = s.wakingTries;
        resumes_ = s.resumes;
      }
    }
    // Fed just in time, it goes on; drained, it is done.
    if (state_ == State::Running && instantOf(written_) < now) {
      // Nothing needs forgetting here, because every written frame has been played.
      state_ = State::RunDry;
    }
    if (state_ == State::Draining && instantOf(written_) <= now &&
        !pcm_.drainsForEver_) {
      state_ = State::Setup;
    }
    lastUpdate_ = now;
  }

  void dropHeld() {
    if (playing()) forgetFrom(pcm_.clock_.now());
  }

  // Frames the device has not played by `at` are never heard.
  void forgetFrom(TimePoint at) {
    auto& chunks = pcm_.chunks_;
    // Chunks are stamped with the time they are heard, so the cut is shifted by the server delay
    // as well. Frames already handed on by the device are still heard.
    const TimePoint heardFrom = at + serverDelay_;
    while (!chunks.empty() && chunks.back().device == device_ &&
           chunks.back().heardAt >= heardFrom) {
      chunks.pop_back();
    }
    if (chunks.empty() || chunks.back().device != device_) return;
    Chunk& last = chunks.back();
    // The chunk that spans the cut keeps its first part: one of 384 frames at 48000 Hz, cut 4 ms
    // after its start, keeps 192.
    const auto keep =
        static_cast<std::size_t>((heardFrom - last.heardAt).count() *
                                 pcm_.settings_.rate / 1'000'000'000);
    if (keep < last.samples.size()) last.samples.resize(keep);
  }

  FakePcm& pcm_;
  int device_;
  TimePoint openedAt_;
  TimePoint serverDelay_;
  TimePoint lastUpdate_;
  State state_ = State::Prepared;
  TimePoint start_{0};
  std::size_t written_ = 0;
  int wakingTries_ = 0;
  bool resumes_ = true;
};

FakePcm::FakePcm(VirtualSpeakerClock& clock, FakePcmSettings settings)
    : clock_(clock), settings_(settings) {}

PcmOpener FakePcm::opener() {
  return [this]() -> std::unique_ptr<PcmOutput> {
    const TimePoint now = clock_.now();
    // Refused attempts are counted too, while device numbers go to successful openings alone,
    // starting at 1.
    ++attempts_;
    if (within(outages_, now)) return nullptr;
    TimePoint delay = settings_.serverDelay;
    if (laterDelay_ && now >= laterDelay_->first) delay = laterDelay_->second;
    return std::make_unique<Output>(*this, ++opened_, now, delay);
  };
}

void FakePcm::suspendedAt(TimePoint at, int wakingTries, bool resumes) {
  suspends_.push_back(Suspend{at, wakingTries, resumes});
}

void FakePcm::serverDelayFrom(TimePoint at, TimePoint delay) {
  // One change of delay is held at a time; a second call replaces the first.
  laterDelay_ = std::make_pair(at, delay);
}

std::vector<HeardSpan> FakePcm::heard() const {
  std::vector<HeardSpan> spans;
  bool inSound = false;
  const TimePoint frame = frames(1);
  for (const Chunk& chunk : chunks_) {
    for (std::size_t i = 0; i < chunk.samples.size(); ++i) {
      const TimePoint at = chunk.heardAt + frames(i);
      const bool sounds = chunk.samples[i] != 0;
      // Frame starts are rounded down, so neighbours can seem a nanosecond apart: at 48000 Hz one
      // frame ends at 62499 and the next starts at 62500. Two nanoseconds of slack join them,
      // while a single silent sample or another device begins a new span.
      const bool follows = inSound && spans.back().device == chunk.device &&
                           at - spans.back().end <= TimePoint{2};
      if (sounds && follows) {
        spans.back().end = at + frame;
      } else if (sounds) {
        spans.push_back(HeardSpan{chunk.device, at, at + frame});
      }
      inSound = sounds;
    }
  }
  return spans;
}

}  // namespace golf::testing
