// Key texts as the game sees them: "" for no key, one character for an
// ordinary key, or code 0 followed by a scan code for an extended key.
#pragma once

#include <string>

namespace talvorin {

using KeyText = std::string;

// Scan codes of the extended keys (the second character of a key text).
namespace Scan {
inline constexpr int F1 = 59;
inline constexpr int F2 = 60;
inline constexpr int F3 = 61;
inline constexpr int F4 = 62;
inline constexpr int F5 = 63;
inline constexpr int F6 = 64;
inline constexpr int F7 = 65;
inline constexpr int F8 = 66;
inline constexpr int F9 = 67;
inline constexpr int F10 = 68;
inline constexpr int Home = 71;
inline constexpr int Up = 72;
inline constexpr int PageUp = 73;
inline constexpr int Left = 75;
inline constexpr int Right = 77;
inline constexpr int End = 79;
inline constexpr int Down = 80;
inline constexpr int PageDown = 81;
inline constexpr int Insert = 82;
inline constexpr int Delete = 83;
inline constexpr int F11 = 133;
inline constexpr int F12 = 134;
// Any other extended key: a code no routine of the game acts on.
inline constexpr int Other = 255;
}  // namespace Scan

namespace Key {
inline constexpr char Escape = 27;
inline constexpr char Return = 13;
inline constexpr char Backspace = 8;
inline constexpr char Tab = 9;
}  // namespace Key

inline KeyText ExtendedKey(int scan) {
  return KeyText{'\0', static_cast<char>(scan)};
}
inline KeyText OrdinaryKey(char c) {
  return KeyText(1, c);
}

inline bool IsOrdinary(const KeyText& key, char c) {
  return key.size() == 1 && key[0] == c;
}

inline bool IsExtended(const KeyText& key, int scan) {
  return key.size() == 2 && static_cast<unsigned char>(key[1]) == scan;
}

}  // namespace talvorin
