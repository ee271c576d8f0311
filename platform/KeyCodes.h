// Key texts as the platform delivers them: one character for an ordinary
// key, character 0 followed by the scan code for a function or cursor key.
// The platform makes them and the game reads them, so they live here.
#pragma once

#include <string>

namespace golf::keys {

inline std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

inline constexpr int scanF1 = 59;
inline constexpr int scanF2 = 60;
inline constexpr int scanF3 = 61;
inline constexpr int scanF4 = 62;
inline constexpr int scanF5 = 63;
inline constexpr int scanF10 = 68;
inline constexpr int scanHome = 71;
inline constexpr int scanUp = 72;
inline constexpr int scanLeft = 75;
inline constexpr int scanRight = 77;
inline constexpr int scanEnd = 79;
inline constexpr int scanDown = 80;
inline constexpr int scanDelete = 83;

inline const std::string F1 = extended(scanF1);
inline const std::string F2 = extended(scanF2);
inline const std::string F3 = extended(scanF3);
inline const std::string F4 = extended(scanF4);
inline const std::string F5 = extended(scanF5);
inline const std::string F10 = extended(scanF10);
inline const std::string Home = extended(scanHome);
inline const std::string Up = extended(scanUp);
inline const std::string Left = extended(scanLeft);
inline const std::string Right = extended(scanRight);
inline const std::string End = extended(scanEnd);
inline const std::string Down = extended(scanDown);
inline const std::string Delete = extended(scanDelete);

inline const std::string Enter = "\r";
inline const std::string Backspace = "\b";
inline const std::string Esc = "\x1b";

}  // namespace golf::keys
