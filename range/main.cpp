/*
 * Starts the murzel range on the Linux platform through runOnLinux.
 */
#include "platform/linux/LinuxMain.h"
#include "range/Murzel.h"

int main() {
  return golf::runOnLinux("murzel", [](golf::Platform& platform) {
    golf::murzel::runRange(platform);
  });
}
