/*
 * Starts the kavrin game on the Linux platform backend.
 */
#include "game/Kavrin.h"
#include "platform/linux/LinuxMain.h"

int main() {
  return golf::runOnLinux("kavrin", [](golf::Platform& platform) {
    golf::kavrin::runGame(platform);
  });
}
