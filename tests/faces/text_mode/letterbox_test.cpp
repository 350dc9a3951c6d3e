// The 4:3 area in a window of any size, the nearest-pixel scaling into it
// (the window pixels that show a part of the picture, and that part drawn
// alone), and the size a window opens at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "faces/text_mode/letterbox.h"

namespace talvorin::testing {
namespace {

TEST(Letterbox, TheLargestFourByThreeAreaIsCentred) {
  struct Case {
    int width;
    int height;
    Area area;
  };
  const Case kCases[] = {
      {960, 720, {0, 0, 960, 720}},      // exactly 4:3
      {1000, 720, {20, 0, 960, 720}},    // too wide: bars left and right
      {720, 600, {0, 30, 720, 540}},     // too tall: bars above and below
      {1280, 1024, {0, 32, 1280, 960}},  // the test display
      {1921, 1080, {240, 0, 1440, 1080}},
      {721, 541, {0, 0, 720, 540}},  // the odd pixel goes right and down
      {723, 543, {1, 1, 720, 540}},
      {3, 3, {1, 1, 0, 0}},  // not a single step fits
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(FourByThreeArea(c.width, c.height), c.area);
  }
}

// A picture whose every pixel names its own place: red and green hold x,
// blue and alpha y (alpha never 255, so no pixel of it is black).
TextPicture PlaceNamingPicture() {
  TextPicture picture;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      picture.pixels[static_cast<std::size_t>(y * kPictureWidth + x)] =
          Rgba{static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(x >> 8),
               static_cast<std::uint8_t>(y & 0xFF), static_cast<std::uint8_t>(1 + (y >> 8))};
    }
  }
  return picture;
}

TEST(Letterbox, EveryPixelOfTheAreaShowsTheNearestPicturePixelAndTheRestIsBlack) {
  struct Case {
    int width;
    int height;
    int left;
    int top;
    int area_width;
    int area_height;
  };
  const Case kCases[] = {
      {960, 720, 0, 0, 960, 720},     {1000, 720, 20, 0, 960, 720},   {720, 600, 0, 30, 720, 540},
      {1280, 1024, 0, 32, 1280, 960}, {2000, 1500, 0, 0, 2000, 1500}, {721, 541, 0, 0, 720, 540},
      {1440, 1080, 0, 0, 1440, 1080},
  };
  const TextPicture picture = PlaceNamingPicture();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // A pitch wider than the frame, as textures have: the spare pixels stay.
    const int pitch = c.width + 3;
    const Rgba untouched{1, 2, 3, 4};
    std::vector<Rgba> frame(static_cast<std::size_t>(pitch * c.height), untouched);
    DrawLetterboxed(picture, c.width, c.height, frame.data(), pitch);
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
      for (int x = 0; x < pitch && wrong < 5; ++x) {
        const Rgba got = frame[static_cast<std::size_t>(y * pitch + x)];
        Rgba want = Rgba{0, 0, 0, 255};
        const int inside_x = x - c.left;
        const int inside_y = y - c.top;
        if (x >= c.width) {
          want = untouched;
        } else if (inside_x >= 0 && inside_x < c.area_width && inside_y >= 0 &&
                   inside_y < c.area_height) {
          const long long px = static_cast<long long>(inside_x) * 720 / c.area_width;
          const long long py = static_cast<long long>(inside_y) * 400 / c.area_height;
          want = picture.At(static_cast<int>(px), static_cast<int>(py));
        }
        if (!(got == want)) {
          ++wrong;
          ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST(Letterbox, APartOfThePictureShowsInTheWindowPixelsWhoseNearestPicturePixelIsInIt) {
  struct Case {
    int width;
    int height;
    Area part;
  };
  const Case kCases[] = {
      {960, 720, {81, 64, 9, 16}},   {960, 720, {0, 0, 720, 400}}, {1000, 720, {711, 384, 9, 16}},
      {720, 600, {162, 64, 18, 16}}, {721, 541, {18, 32, 18, 32}}, {2880, 2160, {81, 64, 27, 16}},
      {1921, 1080, {1, 1, 1, 1}},    {3, 3, {0, 0, 720, 400}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", part at " +
                 std::to_string(c.part.left) + ", " + std::to_string(c.part.top));
    // Every window pixel whose picture pixel lies in the part, by the rule.
    const Area area = FourByThreeArea(c.width, c.height);
    int left = c.width;
    int right = -1;
    int top = c.height;
    int bottom = -1;
    for (int y = 0; y < area.height; ++y) {
      const long long py = static_cast<long long>(y) * 400 / area.height;
      if (py < c.part.top || py >= c.part.top + c.part.height) continue;
      top = std::min(top, area.top + y);
      bottom = std::max(bottom, area.top + y);
    }
    for (int x = 0; x < area.width; ++x) {
      const long long px = static_cast<long long>(x) * 720 / area.width;
      if (px < c.part.left || px >= c.part.left + c.part.width) continue;
      left = std::min(left, area.left + x);
      right = std::max(right, area.left + x);
    }
    const Area want =
        right < 0 || bottom < 0 ? Area{} : Area{left, top, right - left + 1, bottom - top + 1};
    EXPECT_EQ(WindowPartShowing(c.part, c.width, c.height), want);
  }
}

TEST(Letterbox, DrawingAPartDrawsItsPixelsAloneAsTheWholeFrameWouldHaveThem) {
  struct Case {
    int width;
    int height;
    Area part;
  };
  const Case kCases[] = {
      {960, 720, {108, 116, 12, 28}},  // a cell inside the area
      {1000, 720, {0, 0, 1000, 720}},  // the whole window, bars and all
      {1000, 720, {10, 100, 40, 5}},   // across the left bar's edge
      {720, 600, {700, 0, 20, 40}},    // across the top bar's edge
      {721, 541, {715, 535, 6, 6}},    // the odd pixels on the right and below
  };
  const TextPicture picture = PlaceNamingPicture();
  // A window's own pixel format: blue in the low byte, no alpha.
  const PixelLayout layout{16, 8, 0, 0};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<Rgba> whole(static_cast<std::size_t>(c.width * c.height));
    DrawLetterboxed(picture, c.width, c.height, whole.data(), c.width);
    const int pitch = c.width + 5;
    const std::uint32_t untouched = 0x12345678;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(pitch * c.height), untouched);
    DrawLetterboxedPart(picture, c.width, c.height, c.part,
                        frame.data() + c.part.top * pitch + c.part.left, pitch, layout);
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
      for (int x = 0; x < pitch && wrong < 5; ++x) {
        const bool inside = x >= c.part.left && x < c.part.left + c.part.width && y >= c.part.top &&
                            y < c.part.top + c.part.height;
        std::uint32_t want = untouched;
        if (inside) {
          const Rgba pixel = whole[static_cast<std::size_t>(y * c.width + x)];
          want = (std::uint32_t{pixel.r} << 16) | (std::uint32_t{pixel.g} << 8) | pixel.b;
        }
        if (frame[static_cast<std::size_t>(y * pitch + x)] != want) {
          ++wrong;
          ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
      }
    }
  }
}

TEST(Letterbox, TheWindowOpensAtTwiceThePictureHeightOrTheLargestFourByThreeThatFits) {
  struct Case {
    int usable_width;
    int usable_height;
    WindowSize size;
  };
  const Case kCases[] = {
      {1280, 1024, {960, 720}}, {1024, 768, {960, 720}}, {960, 720, {960, 720}},
      {800, 600, {800, 600}},   {900, 700, {900, 675}},  {1366, 700, {932, 699}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.usable_width) + " x " + std::to_string(c.usable_height));
    EXPECT_EQ(OpeningWindowSize(c.usable_width, c.usable_height), c.size);
  }
  EXPECT_EQ(kMinimumWindowSize, (WindowSize{720, 540}));
}

}  // namespace
}  // namespace talvorin::testing
