/*
 * Plays the shared fanfare on the practice's core, with Reseed::AfterHit.
 */
#include "core/Fanfare.h"

#include "practice/Practice.h"

namespace golf::tolvek {

void practiceFanfare(Practice& practice) {
  playFanfare(practice.core, Reseed::AfterHit);
}

}  // namespace golf::tolvek
