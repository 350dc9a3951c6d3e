// The 4:3 area and the nearest-pixel scaling into it.
#include "faces/text_mode/letterbox.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace talvorin {

Area FourByThreeArea(int window_width, int window_height) {
  const int steps = std::max(0, std::min(window_width / 4, window_height / 3));
  Area area;
  area.width = 4 * steps;
  area.height = 3 * steps;
  area.left = (window_width - area.width) / 2;
  area.top = (window_height - area.height) / 2;
  return area;
}

void DrawLetterboxed(const TextPicture& picture, int width, int height, Rgba* frame, int pitch) {
  const Area area = FourByThreeArea(width, height);
  std::vector<int> source_x(static_cast<std::size_t>(area.width));
  for (int x = 0; x < area.width; ++x) {
    source_x[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<std::int64_t>(x) * kPictureWidth / area.width);
  }
  for (int y = 0; y < height; ++y) {
    Rgba* out = frame + static_cast<std::ptrdiff_t>(y) * pitch;
    const int inside_y = y - area.top;
    if (inside_y < 0 || inside_y >= area.height) {
      std::fill(out, out + width, kBlack);
      continue;
    }
    const int picture_y =
        static_cast<int>(static_cast<std::int64_t>(inside_y) * kPictureHeight / area.height);
    const Rgba* source = picture.pixels.data() + picture_y * kPictureWidth;
    std::fill(out, out + area.left, kBlack);
    Rgba* inside = out + area.left;
    for (int x = 0; x < area.width; ++x) inside[x] = source[source_x[static_cast<std::size_t>(x)]];
    std::fill(inside + area.width, out + width, kBlack);
  }
}

WindowSize OpeningWindowSize(int usable_width, int usable_height) {
  if (usable_width >= kPreferredWindowSize.width && usable_height >= kPreferredWindowSize.height) {
    return kPreferredWindowSize;
  }
  const Area area = FourByThreeArea(usable_width, usable_height);
  if (area.width == 0) return kMinimumWindowSize;
  return WindowSize{area.width, area.height};
}

}  // namespace talvorin
