#include "linux/FakePcm.h"

#include <algorithm>

namespace golf::testing {
namespace {

bool within(const std::optional<std::pair<TimePoint, TimePoint>>& span,
            TimePoint at) {
  return span && at >= span->first && at < span->second;
}

}  // namespace

TimePoint FakePcm::frames(std::size_t count) const {
  return TimePoint{static_cast<std::int64_t>(count) * 1'000'000'000 /
                   settings_.rate};
}

class FakePcm::Output : public PcmOutput {
 public:
  Output(FakePcm& pcm, int device) : pcm_(pcm), device_(device) {}
  ~Output() override { ++pcm_.closed_; }

  unsigned sampleRate() const override { return pcm_.settings_.rate; }
  unsigned channels() const override { return 1; }
  std::size_t periodFrames() const override {
    return pcm_.settings_.periodFrames;
  }

  bool write(const std::int16_t* samples, std::size_t count) override {
    if (within(pcm_.writesFail_, pcm_.clock_.now())) return false;
    const std::size_t keep = pcm_.settings_.keptFull;
    if (keep > 0) {
      const std::size_t held = running() ? written_ - played() : 0;
      if (held < keep / 2) {
        const std::vector<std::int16_t> silence(keep - held, 0);
        queue(silence.data(), silence.size());
      }
    }
    queue(samples, count);
    return true;
  }

  void drain() override {
    if (running()) pcm_.clock_.sleepUntil(instantOf(written_));
  }

  std::optional<long> delayFrames() override {
    const std::size_t held = running() ? written_ - played() : 0;
    const auto server = pcm_.settings_.serverDelay.count() *
                        pcm_.settings_.rate / 1'000'000'000;
    return static_cast<long>(held) + static_cast<long>(server);
  }

 private:
  TimePoint instantOf(std::size_t frame) const {
    return start_ + pcm_.frames(frame);
  }
  // Frames played by now, of those written since the start.
  std::size_t played() const {
    const TimePoint since = pcm_.clock_.now() - start_;
    const auto n = static_cast<std::size_t>(
        since.count() * pcm_.settings_.rate / 1'000'000'000);
    return std::min(n, written_);
  }
  bool running() const {
    return started_ && instantOf(written_) >= pcm_.clock_.now();
  }

  void queue(const std::int16_t* samples, std::size_t count) {
    while (count > 0) {
      if (!running()) {
        // Not started, or run dry: it starts again from now.
        started_ = true;
        start_ = pcm_.clock_.now();
        written_ = 0;
      }
      const std::size_t buffer = pcm_.settings_.bufferFrames;
      std::size_t held = written_ - played();
      if (held >= buffer) {
        // Full: the write waits until a period has been played.
        const std::size_t step = std::min(count, pcm_.settings_.periodFrames);
        pcm_.clock_.sleepUntil(instantOf(written_ + step - buffer) +
                               TimePoint{1});
        held = written_ - played();
      }
      const std::size_t n = std::min(count, buffer - held);
      pcm_.chunks_.push_back(
          Chunk{device_, instantOf(written_) + pcm_.settings_.serverDelay,
                std::vector<std::int16_t>(samples, samples + n)});
      written_ += n;
      samples += n;
      count -= n;
    }
  }

  FakePcm& pcm_;
  int device_;
  bool started_ = false;
  TimePoint start_{0};
  std::size_t written_ = 0;
};

FakePcm::FakePcm(VirtualSpeakerClock& clock, FakePcmSettings settings)
    : clock_(clock), settings_(settings) {}

PcmOpener FakePcm::opener() {
  return [this]() -> std::unique_ptr<PcmOutput> {
    const TimePoint now = clock_.now();
    if (within(unavailable_, now)) return nullptr;
    return std::make_unique<Output>(*this, ++opened_);
  };
}

void FakePcm::unavailable(TimePoint from, TimePoint until) {
  unavailable_ = std::make_pair(from, until);
}

void FakePcm::writesFail(TimePoint from, TimePoint until) {
  writesFail_ = std::make_pair(from, until);
}

std::vector<HeardSpan> FakePcm::heard() const {
  std::vector<HeardSpan> spans;
  bool inSound = false;
  const TimePoint frame = frames(1);
  for (const Chunk& chunk : chunks_) {
    for (std::size_t i = 0; i < chunk.samples.size(); ++i) {
      const TimePoint at = chunk.heardAt + frames(i);
      const bool sounds = chunk.samples[i] != 0;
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
