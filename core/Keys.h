// The key texts the game compares with: those the platform delivers.
#pragma once

#include "platform/KeyCodes.h"
