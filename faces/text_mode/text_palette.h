// The sixteen colours of the PC colour text mode, and the RGBA pixel that
// the text-mode pictures are made of.
#pragma once

#include <array>
#include <cstdint>

namespace talvorin {

// One pixel, its bytes in the order red, green, blue, alpha: the layout a
// web canvas takes and SDL calls SDL_PIXELFORMAT_RGBA32.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba RgbaFrom(std::uint32_t rgb) {
  return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
              static_cast<std::uint8_t>(rgb), 255};
}

// Colours 0-15 as the colour display showed them: the low eight at two
// thirds of full strength, brown's green halved, the high eight a third
// brighter.
inline constexpr std::array<Rgba, 16> kTextPalette = {
    RgbaFrom(0x000000), RgbaFrom(0x0000AA), RgbaFrom(0x00AA00), RgbaFrom(0x00AAAA),
    RgbaFrom(0xAA0000), RgbaFrom(0xAA00AA), RgbaFrom(0xAA5500), RgbaFrom(0xAAAAAA),
    RgbaFrom(0x555555), RgbaFrom(0x5555FF), RgbaFrom(0x55FF55), RgbaFrom(0x55FFFF),
    RgbaFrom(0xFF5555), RgbaFrom(0xFF55FF), RgbaFrom(0xFFFF55), RgbaFrom(0xFFFFFF),
};

inline constexpr Rgba kBlack = RgbaFrom(0x000000);

}  // namespace talvorin
