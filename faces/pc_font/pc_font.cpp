// Rasterising the PC font through SDL2_ttf.
#include "faces/pc_font/pc_font.h"

#include <SDL_ttf.h>

#include <cstdio>

#include "console/cp437.h"

namespace talvorin {

namespace {

// The size at which one unit of the font's pixel grid is one pixel.
constexpr int kPointSize = 16;

// Keeps SDL2_ttf initialised and one font open for as long as it lives.
class OpenFont {
 public:
  explicit OpenFont(const std::string& path) {
    // Tried before SDL2_ttf starts, so that a file that can't be opened is reported as FontMissing
    // and one that opens but can't be read as a font as FontUnusable.
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fclose(file);
    } else {
      throw FontMissing();
    }
    if (TTF_Init() != 0)
      throw FontUnusable(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
    font_ = TTF_OpenFont(path.c_str(), kPointSize);
    if (font_ == nullptr) {
      // The text is copied before TTF_Quit, as later calls may change it. A constructor that
      // throws gets no destructor call, so TTF_Quit has to be called here.
      const std::string reason = TTF_GetError();
      TTF_Quit();
      throw FontUnusable("cannot read the PC font " + path + ": " + reason);
    }
  }
  ~OpenFont() {
    // The font must be closed while the library is still running.
    TTF_CloseFont(font_);
    TTF_Quit();
  }
  OpenFont(const OpenFont&) = delete;
  OpenFont& operator=(const OpenFont&) = delete;
  TTF_Font* get() const { return font_; }

 private:
  TTF_Font* font_ = nullptr;
};

std::array<std::uint8_t, kGlyphHeight> Rasterise(TTF_Font* font, int code,
                                                 const std::string& path) {
  const char32_t character = Cp437ToUnicode(static_cast<unsigned char>(code));
  const std::string which = "code " + std::to_string(code) + " of " + path;
  // Asked first because rendering a character the font lacks can draw a placeholder box instead of
  // failing.
  if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(character)) == 0) {
    throw FontUnusable("the PC font has no glyph for " + which);
  }
  SDL_Surface* surface =
      TTF_RenderGlyph32_Solid(font, static_cast<Uint32>(character), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) throw FontUnusable("cannot draw " + which + ": " + TTF_GetError());
  // Solid rendering gives one byte a pixel: 0 for the background, else ink.
  const bool fits = surface->w == kGlyphWidth && surface->h == kGlyphHeight &&
                    surface->format->BytesPerPixel == 1;
  std::array<std::uint8_t, kGlyphHeight> rows{};
  if (fits) {
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    for (int y = 0; y < kGlyphHeight; ++y) {
      unsigned row = 0;
      for (int x = 0; x < kGlyphWidth; ++x) {
        // The leftmost pixel ends up in the highest bit: ink in columns 0 and 7 alone gives
        // 10000001, or 0x81. Rows are stepped by pitch, which may be larger than the width.
        row = (row << 1) | (pixels[y * surface->pitch + x] != 0 ? 1U : 0U);
      }
      rows[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(row);
    }
    SDL_UnlockSurface(surface);
  }
  // The size is kept for the message, and the surface is freed before the throw so that neither
  // way out leaks it.
  const int width = surface->w;
  const int height = surface->h;
  SDL_FreeSurface(surface);
  if (!fits) {
    throw FontUnusable("the glyph for " + which + " is " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels, not 8 x 16");
  }
  return rows;
}

}  // namespace

FontMissing::FontMissing()
    : std::runtime_error(std::string("the PC font is missing: install the package ") +
                         kPcFontPackage) {}

GlyphTable RasterisePcFont(const std::string& path) {
  OpenFont font(path);
  GlyphTable table;
  for (int code = 0; code < kGlyphCount; ++code) {
    // These codes are blank in the PC character set, so the font isn't required to have glyphs for
    // them and their rows stay as GlyphTable starts them. For the other codes a single failure
    // abandons the whole table, and OpenFont's destructor closes the font.
    if (code == 0 || code == ' ' || code == 255) continue;
    table.rows[static_cast<std::size_t>(code)] = Rasterise(font.get(), code, path);
  }
  return table;
}

}  // namespace talvorin
