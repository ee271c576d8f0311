#include "platform/linux/terminal/MeterSchedule.h"

namespace golf {

void MeterSchedule::note(MeterLadder ladder, int note, TimePoint audibleAt) {
  // A note replaces the one sounding, so a queued note that would be heard
  // no earlier than this one is never heard at all (the output's delay has
  // shrunk since it was queued).
  while (!pending_.empty() && pending_.back().audibleAt >= audibleAt) {
    pending_.pop_back();
  }
  pending_.push_back(Pending{ladder, note, audibleAt});
}

void MeterSchedule::stopped() {
  pending_.clear();
  heard_.reset();
}

void MeterSchedule::sample(const std::string& name) { sample_ = name; }

void MeterSchedule::takeHeard(TimePoint now) {
  while (!pending_.empty() && pending_.front().audibleAt <= now) {
    heard_ = pending_.front();
    pending_.pop_front();
  }
}

MeterView MeterSchedule::at(TimePoint now) {
  takeHeard(now);
  MeterView view;
  if (!sample_.empty()) {
    view.kind = MeterView::Kind::Sample;
    view.sample = sample_;
  } else if (heard_) {
    view.kind = MeterView::Kind::Note;
    view.ladder = heard_->ladder;
    view.note = heard_->note;
  }
  return view;
}

std::optional<TimePoint> MeterSchedule::nextChange(TimePoint now) {
  takeHeard(now);
  if (pending_.empty()) return std::nullopt;
  return pending_.front().audibleAt;
}

}  // namespace golf
