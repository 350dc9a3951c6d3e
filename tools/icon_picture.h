// The game's icon as a picture of text-mode colours: one of the board's
// tiles, black, ringed by the grid's double line in yellow, with the PC
// font's capital T in the green the board's letters have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "faces/text_mode/glyph_table.h"

namespace talvorin {

inline constexpr int kSmallestIconSize = 16;

// A square picture, one colour code 0-15 a pixel, rows top first.
struct IconPicture {
  int size = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(x)];
  }
};

// The icon `size` pixels square (at least kSmallestIconSize). The letter
// keeps the font's dots, each one a square of whole pixels, so the small
// sizes stay as sharp as the text mode. Throws FontUnusable when the
// font's capital T is blank.
IconPicture DrawIcon(int size, const GlyphTable& glyphs);

}  // namespace talvorin
