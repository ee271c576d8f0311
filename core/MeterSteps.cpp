#include "core/MeterSteps.h"

#include <algorithm>
#include <string>

#include "core/Core.h"

namespace golf {

void playMeterCues(Core& core) {
  // From the cues on, any key belongs to the meter.
  core.keyboard.tellWanted(InputWanted{InputKind::Meter, {}});
  pauseFor(core, 0.4f);
  TimePoint lastCueStart{0};
  const std::string cueNote = cueNoteMusic();
  for (int cue = 0; cue < 3; ++cue) {
    core.tones.playMusic(cueNote);
    lastCueStart = core.tones.lastPartStartedAt();
    pauseFor(core, 0.4f);
  }
  const TimePoint lastCueHeardUntil = core.platform.audibleTime(
      lastCueStart + countsToTime(cueNoteCounts().sound));
  if (core.platform.now() < lastCueHeardUntil) {
    core.keyboard.waitUntil(lastCueHeardUntil);
  }
  flushKeys(core);
}

void HeardNotes::add(int note, TimePoint playedAt) {
  notes_.push_back(Heard{note, playedAt});
  if (notes_.size() > kept) notes_.pop_front();
}

std::optional<int> HeardNotes::noteAt(TimePoint arrivedAt,
                                      const Platform& platform) const {
  if (notes_.empty()) return std::nullopt;
  // Heard in the order played: the latest heard by then is the one.
  auto heardBefore =
      std::find_if(notes_.rbegin(), notes_.rend(), [&](const Heard& h) {
        return platform.audibleTime(h.playedAt) <= arrivedAt;
      });
  if (heardBefore == notes_.rend()) return notes_.front().note;
  return heardBefore->note;
}

MeterRun::MeterRun(Core& core, const MeterDescription& meter)
    : core_(core),
      meter_(meter),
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

int MeterRun::sweepUntil(const std::function<bool(int stop)>& taken) {
  for (;;) {
    for (bool rising : {true, false}) {
      for (int at = 0; at < meter_.notesPerHalfSweep(); ++at) {
        const std::optional<int> stop = step(meter_.noteOfStep(rising, at));
        if (!stop) continue;
        if (taken(*stop)) {
          finish();
          return *stop;
        }
        break;
      }
    }
  }
}

std::optional<int> MeterRun::step(int note) {
  core_.tones.playMusic(meterNoteMusic(meter_, note));
  // A break while this note was being started (it then started afresh)
  // lies before it: the notes before the break are forgotten, not this one.
  cutAtBreaks();
  const TimePoint playedAt = core_.tones.lastPartStartedAt();
  const TimePoint audibleAt = core_.platform.audibleTime(playedAt);
  heard_.add(note, playedAt);
  core_.platform.meterNote(meter_.ladder, note, audibleAt);

  const std::optional<KeyEvent> key = core_.keyboard.readPendingEvent();
  const bool button = core_.keyboard.buttonLatch();
  // The leave question during the looks: even this note was before it.
  cutAtBreaks();
  if (key) {
    return heard_.noteAt(key->arrivedAt, core_.platform).value_or(note);
  }
  if (button) return note;
  return std::nullopt;
}

}  // namespace golf
