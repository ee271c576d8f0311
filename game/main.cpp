#include "game/Kavrin.h"
#include "platform/linux/LinuxMain.h"

int main() { return golf::runOnLinux("kavrin", golf::kavrin::runGame); }
