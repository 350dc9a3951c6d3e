// Code page 437, the PC's character set: the Unicode character of every
// code, how a doubled 40-column cell continues into its right half, and the
// stand-ins for terminals that cannot show Unicode.
#pragma once

namespace talvorin {

// The box-drawing pieces and the small square of the game's drawings.
namespace Box {
inline constexpr char DoubleTopLeft = '\xC9';      // 201
inline constexpr char DoubleTopRight = '\xBB';     // 187
inline constexpr char DoubleBottomLeft = '\xC8';   // 200
inline constexpr char DoubleBottomRight = '\xBC';  // 188
inline constexpr char DoubleHorizontal = '\xCD';   // 205
inline constexpr char DoubleVertical = '\xBA';     // 186
inline constexpr char DoubleTeeDown = '\xCB';      // 203
inline constexpr char DoubleTeeUp = '\xCA';        // 202
inline constexpr char DoubleTeeRight = '\xCC';     // 204
inline constexpr char DoubleTeeLeft = '\xB9';      // 185
inline constexpr char DoubleCross = '\xCE';        // 206
inline constexpr char SingleTopLeft = '\xDA';      // 218
inline constexpr char SingleTopRight = '\xBF';     // 191
inline constexpr char SingleBottomLeft = '\xC0';   // 192
inline constexpr char SingleBottomRight = '\xD9';  // 217
inline constexpr char SingleHorizontal = '\xC4';   // 196
inline constexpr char SingleVertical = '\xB3';     // 179
inline constexpr char SmallSquare = '\xFE';        // 254
}  // namespace Box

char32_t Cp437ToUnicode(unsigned char code);

// The code whose glyph is `character`, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t character);

// What the right terminal column of a doubled 40-column cell shows.
enum class RightHalf {
  Space,   // letters, vertical lines, corners that end on the right ...
  Single,  // a single horizontal line continues the glyph's right arm
  Double,  // a double horizontal line continues the glyph's right arm
  Repeat,  // an even fill repeats itself
};

RightHalf RightHalfOf(unsigned char code);

// The character of a doubled cell's right column.
char32_t RightHalfCharacter(unsigned char code);

// A stand-in for a terminal without Unicode: either a character of the
// VT100 line-drawing set, named by its ACS letter (as curses' acs_map
// indexes it), or a plain ASCII character.
struct NarrowGlyph {
  bool line_drawing = false;
  char value = ' ';
};

NarrowGlyph NarrowGlyphOf(unsigned char code);

}  // namespace talvorin
