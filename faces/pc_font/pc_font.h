// The PC's own 8 x 16 character shapes, taken from the font file that
// Debian's fonts-pc ships ("Px IBM VGA8" of The Ultimate Oldschool PC Font
// Pack, copyright 2015-2016 VileR, licensed CC BY-SA 4.0), rasterised once
// into a glyph table.
#pragma once

#include <stdexcept>
#include <string>

#include "faces/text_mode/glyph_table.h"

namespace talvorin {

inline constexpr char kPcFontPath[] = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";
inline constexpr char kPcFontPackage[] = "fonts-pc";

// The font file cannot be opened. The message is the one line the player
// sees: it names the package to install.
class FontMissing : public std::runtime_error {
 public:
  FontMissing();
};

// The file opened but does not hold the 8 x 16 glyphs the text mode needs.
class FontUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every code's glyph, looked up by the code's Unicode character and drawn
// at 16 pixels without smoothing, so each pixel of the outline grid is one
// dot. Codes 0, 32 and 255 are blank. Throws FontMissing or FontUnusable.
GlyphTable RasterisePcFont(const std::string& path = kPcFontPath);

}  // namespace talvorin
