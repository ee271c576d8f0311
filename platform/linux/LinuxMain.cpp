#include "platform/linux/LinuxMain.h"
