// The character generator's contents: the 8 x 16 glyph of every code page
// 437 code, as the text mode draws it.
#pragma once

#include <array>
#include <cstdint>

namespace talvorin {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kGlyphCount = 256;

// Row 0 is the top scan line; bit 7 of a row is its leftmost pixel.
struct GlyphTable {
  std::array<std::array<std::uint8_t, kGlyphHeight>, kGlyphCount> rows{};

  bool Ink(int code, int row, int column) const {
    return (rows[static_cast<std::size_t>(code)][static_cast<std::size_t>(row)] >>
            (kGlyphWidth - 1 - column)) &
           1;
  }

  friend bool operator==(const GlyphTable&, const GlyphTable&) = default;
};

// The codes whose glyphs reach into the ninth pixel column of their cell:
// the line-drawing pieces that join the next cell on the right.
constexpr bool RepeatsEighthColumn(int code) {
  return code >= 192 && code <= 223;
}

}  // namespace talvorin
