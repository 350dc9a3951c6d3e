// The sixteen colours of the PC's colour text display by the numbers
// SetColour takes, and the blink a foreground gains from 16 upwards. The
// background takes the first eight only. The game's sources include this
// where they draw; headers do not, since the text mode's picture palette
// has a black of its own by the same name.
#pragma once

namespace talvorin {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kWhite = 7;
inline constexpr int kGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

// Added to a foreground: the same colour, blinking.
inline constexpr int kBlink = 16;

}  // namespace talvorin
