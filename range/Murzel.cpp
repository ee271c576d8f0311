#include "range/Murzel.h"

namespace golf::murzel {

void runRange(Platform&) {}

}  // namespace golf::murzel
