#include "platform/linux/LinuxMain.h"
#include "range/Murzel.h"

int main() { return golf::runOnLinux("murzel", golf::murzel::runRange); }
