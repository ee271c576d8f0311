#include "core/MeterSteps.h"

#include <algorithm>
#include <string>

#include "core/Core.h"

namespace golf {

namespace {

constexpr std::string_view cueNote = "o0l24a+";
constexpr int cueLength = 24;
constexpr int tempo = 120;

}  // namespace

void playMeterCues(Core& core) {
  // From the cues on, any key belongs to the meter.
  core.keyboard.tellWanted(InputWanted{InputKind::Meter, {}});
  pauseFor(core, 0.4f);
  TimePoint lastCueStart{0};
  for (int cue = 0; cue < 3; ++cue) {
    core.tones.playMusic(cueNote);
    lastCueStart = core.tones.lastPartStartedAt();
    pauseFor(core, 0.4f);
  }
  const TimePoint lastCueHeardUntil = core.platform.audibleTime(
      lastCueStart + countsToTime(noteCounts(cueLength, tempo).sound));
  if (core.platform.now() < lastCueHeardUntil) {
    core.keyboard.waitUntil(lastCueHeardUntil);
  }
  flushKeys(core);
}

void HeardNotes::add(int note, TimePoint audibleAt) {
  notes_.push_back(Heard{note, audibleAt});
  if (notes_.size() > kept) notes_.pop_front();
}

std::optional<int> HeardNotes::noteAt(TimePoint arrivedAt) const {
  if (notes_.empty()) return std::nullopt;
  auto heardBefore =
      std::find_if(notes_.rbegin(), notes_.rend(),
                   [&](const Heard& h) { return h.audibleAt <= arrivedAt; });
  if (heardBefore == notes_.rend()) return notes_.front().note;
  return heardBefore->note;
}

MeterRun::MeterRun(Core& core, MeterLadder ladder, std::string_view prefix)
    : core_(core),
      ladder_(ladder),
      prefix_(prefix),
      interruptions_(core.keyboard.interruptions()),
      restarts_(core.tones.restarts()) {}

MeterRun::~MeterRun() {
  // Left by the leave question or a failure: the meter is over all the
  // same. Nothing may escape a destructor.
  try {
    finish();
  } catch (...) {
  }
}

void MeterRun::finish() {
  if (finished_) return;
  finished_ = true;
  core_.keyboard.meterEnded();
  core_.platform.meterStopped();
}

void MeterRun::cutAtBreaks() {
  const std::uint64_t interruptions = core_.keyboard.interruptions();
  const std::uint64_t restarts = core_.tones.restarts();
  if (interruptions != interruptions_ || restarts != restarts_) heard_.clear();
  interruptions_ = interruptions;
  restarts_ = restarts;
}

std::optional<int> MeterRun::step(int note) {
  core_.tones.playMusic(prefix_ + numberText(static_cast<float>(note)));
  // A break while this note was being started (it then started afresh)
  // lies before it: the notes before the break are forgotten, not this one.
  cutAtBreaks();
  const TimePoint audibleAt =
      core_.platform.audibleTime(core_.tones.lastPartStartedAt());
  heard_.add(note, audibleAt);
  core_.platform.meterNote(ladder_, note, audibleAt);

  const std::optional<KeyEvent> key = core_.keyboard.readPendingEvent();
  const bool button = core_.keyboard.buttonLatch();
  // The leave question during the looks: even this note was before it.
  cutAtBreaks();
  if (key) return heard_.noteAt(key->arrivedAt).value_or(note);
  if (button) return note;
  return std::nullopt;
}

}  // namespace golf
