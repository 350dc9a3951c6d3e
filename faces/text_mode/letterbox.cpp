// The 4:3 area and the nearest-pixel scaling into it.
#include "faces/text_mode/letterbox.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace talvorin {

namespace {

// The first of `to` pixels whose picture pixel is at least `from` of
// `picture` pixels: ceil(from * to / picture).
int FirstShowing(int from, int to, int picture) {
  // Adding picture - 1 makes the truncating division round up for `from` of 0 or more. With 960
  // pixels showing 720, picture column 1 gives (960 + 719) / 720 = 2: pixel 1 still shows column
  // 0. The product is taken in 64 bits so that it cannot overflow an int.
  return static_cast<int>((static_cast<std::int64_t>(from) * to + picture - 1) / picture);
}

// Draws the pixels of `part` that lie in the frame, `out` pointing at the
// part's top-left pixel, each converted by `convert` from the picture's
// colour.
template <typename Pixel, typename Convert>
void DrawPart(const TextPicture& picture, int width, int height, Area part, Pixel* out, int pitch,
              Convert convert) {
  // Clipping moves only the loop bounds; `out` still stands for the part's own corner, so offsets
  // below are taken from part.left and part.top even when those are negative.
  const int left = std::max(part.left, 0);
  const int right = std::min(part.left + part.width, width);
  const int top = std::max(part.top, 0);
  const int bottom = std::min(part.top + part.height, height);
  if (left >= right || top >= bottom) return;
  const Area area = FourByThreeArea(width, height);
  const Pixel black = convert(kBlack);
  // The columns of the part inside the area, and the picture's column each
  // of them shows.
  const int inside_left = std::clamp(left, area.left, area.left + area.width);
  const int inside_right = std::clamp(right, area.left, area.left + area.width);
  // The column mapping is the same for every row, so its divisions are done once here. An area of
  // no width leaves this empty and never divides by zero.
  std::vector<int> source_x(static_cast<std::size_t>(std::max(inside_right - inside_left, 0)));
  for (int x = inside_left; x < inside_right; ++x) {
    source_x[static_cast<std::size_t>(x - inside_left)] =
        static_cast<int>(static_cast<std::int64_t>(x - area.left) * kPictureWidth / area.width);
  }
  for (int y = top; y < bottom; ++y) {
    Pixel* row = out + static_cast<std::ptrdiff_t>(y - part.top) * pitch;
    // The frame's pixel (x, y).
    auto at = [&](int x) { return row + (x - part.left); };
    const int inside_y = y - area.top;
    // A part wholly in a side margin must stop here too: its clamped inside_left can lie outside
    // left..right, and the fills below would then write beyond the part.
    if (inside_y < 0 || inside_y >= area.height || inside_left >= inside_right) {
      std::fill(at(left), at(right), black);
      continue;
    }
    const int picture_y =
        static_cast<int>(static_cast<std::int64_t>(inside_y) * kPictureHeight / area.height);
    const Rgba* source = picture.pixels.data() + picture_y * kPictureWidth;
    std::fill(at(left), at(inside_left), black);
    Pixel* inside = at(inside_left);
    for (const int x : source_x) *inside++ = convert(source[x]);
    std::fill(at(inside_right), at(right), black);
  }
}

}  // namespace

Area FourByThreeArea(int window_width, int window_height) {
  // A 1000 x 700 window gives min(250, 233) = 233 steps: an area of 932 x 699 at (34, 0). Negative
  // sizes count as no steps.
  const int steps = std::max(0, std::min(window_width / 4, window_height / 3));
  Area area;
  area.width = 4 * steps;
  area.height = 3 * steps;
  area.left = (window_width - area.width) / 2;
  area.top = (window_height - area.height) / 2;
  return area;
}

void DrawLetterboxed(const TextPicture& picture, int width, int height, Rgba* frame, int pitch) {
  DrawPart(picture, width, height, Area{0, 0, width, height}, frame, pitch,
           [](Rgba colour) { return colour; });
}

Area WindowPartShowing(Area part, int width, int height) {
  const Area area = FourByThreeArea(width, height);
  if (area.Empty() || part.Empty()) return Area{};
  // Both edges are rounded up by the same rule, so neighbouring parts meet without gap or overlap.
  // In a window smaller than the picture a thin part may come out with no pixels.
  const int left = FirstShowing(part.left, area.width, kPictureWidth);
  const int right = FirstShowing(part.left + part.width, area.width, kPictureWidth);
  const int top = FirstShowing(part.top, area.height, kPictureHeight);
  const int bottom = FirstShowing(part.top + part.height, area.height, kPictureHeight);
  return Area{area.left + left, area.top + top, right - left, bottom - top};
}

void DrawLetterboxedPart(const TextPicture& picture, int width, int height, Area window_part,
                         std::uint32_t* part, int pitch, PixelLayout layout) {
  DrawPart(picture, width, height, window_part, part, pitch,
           [layout](Rgba colour) { return layout.Of(colour); });
}

std::optional<CellPlace> CellAtWindowPixel(int x, int y, int width, int height, int columns) {
  const Area area = FourByThreeArea(width, height);
  const int inside_x = x - area.left;
  const int inside_y = y - area.top;
  // An empty area fails these tests for every pixel, so the divisions by its size below are never
  // reached.
  if (columns <= 0 || inside_x < 0 || inside_x >= area.width || inside_y < 0 ||
      inside_y >= area.height) {
    return std::nullopt;
  }
  const int picture_x =
      static_cast<int>(static_cast<std::int64_t>(inside_x) * kPictureWidth / area.width);
  const int picture_y =
      static_cast<int>(static_cast<std::int64_t>(inside_y) * kPictureHeight / area.height);
  // At 80 columns a cell is 9 picture pixels wide: in a 960 x 720 window, x = 959 shows picture
  // column 719, and 719 / 9 + 1 is column 80.
  const int cell_width = kPictureWidth / columns;
  return CellPlace{picture_y / kCellHeight + 1, picture_x / cell_width + 1};
}

WindowSize OpeningWindowSize(int usable_width, int usable_height) {
  if (usable_width >= kPreferredWindowSize.width && usable_height >= kPreferredWindowSize.height) {
    return kPreferredWindowSize;
  }
  const Area area = FourByThreeArea(usable_width, usable_height);
  // Width and height come from the same step count, so a zero width means that not even one step
  // fitted.
  if (area.width == 0) return kMinimumWindowSize;
  return WindowSize{area.width, area.height};
}

}  // namespace talvorin
