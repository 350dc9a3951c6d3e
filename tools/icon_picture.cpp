// Drawing the icon: the tile's rings, then the letter in the middle.
#include "tools/icon_picture.h"

#include <algorithm>

#include "console/colours.h"
#include "faces/pc_font/pc_font.h"

namespace talvorin {

namespace {

constexpr int kLetter = 'T';

void Fill(IconPicture& picture, int left, int top, int width, int height, int colour) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.size) +
                     static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
    }
  }
}

// The rows and columns of a glyph that hold ink.
struct InkBox {
  int top = 0, left = 0, height = 0, width = 0;
};

InkBox FindInk(const GlyphTable& glyphs, int code) {
  int top = kGlyphHeight, bottom = -1, left = kGlyphWidth, right = -1;
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int column = 0; column < kGlyphWidth; ++column) {
      if (!glyphs.Ink(code, row, column)) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom < 0) throw FontUnusable("the PC font's letter for the icon is blank");
  return {top, left, bottom - top + 1, right - left + 1};
}

}  // namespace

// The grid's double line is as thick as the gap between its two strokes,
// the proportion of the font's own line-drawing glyphs. The letter takes the
// largest whole number of pixels a dot that leaves a stroke's width of black
// around it; at 16 pixels there is no such room, and it fills the inside.
IconPicture DrawIcon(int size, const GlyphTable& glyphs) {
  IconPicture picture;
  picture.size = size;
  picture.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), kBlack);

  const int stroke = std::max(1, size / 20);
  for (int ring : {0, 2}) {
    const int edge = ring * stroke;
    const int length = size - 2 * edge;
    Fill(picture, edge, edge, length, stroke, kYellow);
    Fill(picture, edge, size - edge - stroke, length, stroke, kYellow);
    Fill(picture, edge, edge, stroke, length, kYellow);
    Fill(picture, size - edge - stroke, edge, stroke, length, kYellow);
  }

  const int inside_edge = 3 * stroke;
  const int inside = size - 2 * inside_edge;
  const InkBox ink = FindInk(glyphs, kLetter);
  const int room = inside - 2 * stroke;
  const int dot = std::max(1, std::min(room / ink.height, room / ink.width));
  const int left = inside_edge + (inside - ink.width * dot) / 2;
  const int top = inside_edge + (inside - ink.height * dot) / 2;
  for (int row = 0; row < ink.height; ++row) {
    for (int column = 0; column < ink.width; ++column) {
      if (glyphs.Ink(kLetter, ink.top + row, ink.left + column)) {
        Fill(picture, left + column * dot, top + row * dot, dot, dot, kGreen);
      }
    }
  }
  return picture;
}

}  // namespace talvorin
