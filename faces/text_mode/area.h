// A rectangle of pixels: of the text mode's picture, or of a window.
#pragma once

namespace talvorin {

struct Area {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }

  friend bool operator==(const Area&, const Area&) = default;
};

}  // namespace talvorin
