/*
 * Starts the tolvek practice on the Linux platform through runOnLinux.
 */
#include "platform/linux/LinuxMain.h"
#include "practice/Tolvek.h"

int main() {
  return golf::runOnLinux("tolvek", [](golf::Platform& platform) {
    golf::tolvek::runPractice(platform);
  });
}
