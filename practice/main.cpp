#include "practice/Tolvek.h"
#include "platform/linux/LinuxMain.h"

int main() { return golf::runOnLinux("tolvek", golf::tolvek::runPractice); }
