#include "range/Murzel.h"
#include "platform/linux/LinuxMain.h"

int main() { return golf::runOnLinux("murzel", golf::murzel::runRange); }
