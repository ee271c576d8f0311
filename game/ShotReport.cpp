#include "game/ShotReport.h"

namespace golf::kavrin {

void showShotReport(Game&) {}
void recallShotReport(Game&) {}

}  // namespace golf::kavrin
