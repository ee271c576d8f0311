#include "practice/Tolvek.h"

namespace golf::tolvek {

void runPractice(Platform&) {}

}  // namespace golf::tolvek
