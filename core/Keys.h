// The key texts the game compares with: those the platform delivers.
#pragma once

#include "platform/KeyCodes.h"

namespace golf::keys {

// Esc's character code, as a KeyPress carries it in keyCode.
inline constexpr int codeEsc = 27;

}  // namespace golf::keys
