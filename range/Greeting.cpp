/*
 * Plays the range's fanfare, at the start and again on leaving.
 */
#include "core/Fanfare.h"
#include "range/Range.h"

namespace golf::murzel {

void playGreetingSounds(Range& range) {
  playFanfare(range.core, Reseed::AfterHit);
}

}  // namespace golf::murzel
