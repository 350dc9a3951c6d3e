// Showing the 720 x 400 text-mode picture at the 4:3 shape of the screen it
// was made for: the largest 4:3 area that fits the window, centred on
// black, every pixel of it the nearest picture pixel (never smoothed). Pure
// arithmetic and copying.
#pragma once

#include <cstdint>
#include <optional>

#include "console/cell_place.h"
#include "faces/text_mode/area.h"
#include "faces/text_mode/text_palette.h"
#include "faces/text_mode/text_screen.h"

namespace talvorin {

// The largest area of 4 x 3 whole steps that fits, centred (an odd pixel
// left over goes to the right or the bottom margin). Empty for a window
// too small for a single step.
Area FourByThreeArea(int window_width, int window_height);

// Fills a `width` x `height` frame (rows `pitch` pixels apart): black
// outside the 4:3 area, and inside it, at (x, y) from the area's corner,
// the picture's pixel (floor(x * 720 / W), floor(y * 400 / H)).
void DrawLetterboxed(const TextPicture& picture, int width, int height, Rgba* frame, int pitch);

// The window pixels that show the picture's rectangle `part` in a
// `width` x `height` window: those whose picture pixel, by the rule above,
// falls inside it.
Area WindowPartShowing(Area part, int width, int height);

// The cell (rows and columns from 1) of a page `columns` wide whose pixels
// the window pixel (x, y) of a `width` x `height` window shows, by the rule
// above; none in the black margins or outside the window.
std::optional<CellPlace> CellAtWindowPixel(int x, int y, int width, int height, int columns);

// Where red, green and blue go in a 32-bit pixel of a window's own format,
// and the bits that make it opaque.
struct PixelLayout {
  int red_shift = 0;
  int green_shift = 8;
  int blue_shift = 16;
  std::uint32_t opaque = 0;

  std::uint32_t Of(Rgba colour) const {
    return (std::uint32_t{colour.r} << red_shift) | (std::uint32_t{colour.g} << green_shift) |
           (std::uint32_t{colour.b} << blue_shift) | opaque;
  }
};

// Draws only the pixels of `window_part` of a `width` x `height` frame, as
// DrawLetterboxed would draw them, in 32-bit pixels of `layout`: `part`
// points at the part's top-left pixel, its rows `pitch` pixels apart. The
// cost is that of the part, whatever the window's size.
void DrawLetterboxedPart(const TextPicture& picture, int width, int height, Area window_part,
                         std::uint32_t* part, int pitch, PixelLayout layout);

struct WindowSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// Twice the picture's height at 4:3, and the smallest size a window may be
// made: the picture's own width.
inline constexpr WindowSize kPreferredWindowSize{960, 720};
inline constexpr WindowSize kMinimumWindowSize{720, 540};

// The size a window opens at on a display with this usable area: the
// preferred size, or the largest 4:3 size that fits when that is too big.
WindowSize OpeningWindowSize(int usable_width, int usable_height);

}  // namespace talvorin
