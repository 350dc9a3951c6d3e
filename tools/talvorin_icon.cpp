// talvorin-icon: draws the game's icon, one of the board's tiles, at any
// size, and writes it as a PNG file or as an SVG picture.
//
//   talvorin-icon [FONT] --size N -o FILE.png
//   talvorin-icon [FONT] --svg -o FILE.svg
//
// The tile is the play page's in miniature: black, ringed by the grid's
// double line in yellow, with the capital T of the PC font in the green the
// board's letters have. The letter keeps the font's dots, each one a square
// of whole pixels, so the small sizes stay as sharp as the text mode.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "faces/pc_font/pc_font.h"

namespace {

constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 4096;
// The SVG picture is the smallest size's pixels, which scale without loss.
constexpr int kSvgSize = kSmallestSize;

constexpr int kLetter = 'T';

// The PC's text-mode colours the tile is painted in.
struct Colour {
  std::uint8_t red, green, blue;
};
enum Paint : std::uint8_t { kBlack, kGreen, kYellow };
constexpr std::array<Colour, 3> kPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xFF, 0xFF, 0x55},
}};

// A square picture, one palette index a pixel, rows top first.
struct Picture {
  int size = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(x)];
  }
  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                  static_cast<std::size_t>(x)];
  }
  void Fill(int left, int top, int width, int height, Paint paint) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) at(x, y) = paint;
    }
  }
};

// The rows and columns of a glyph that hold ink.
struct InkBox {
  int top = 0, left = 0, height = 0, width = 0;
};

InkBox FindInk(const talvorin::GlyphTable& glyphs, int code) {
  int top = talvorin::kGlyphHeight, bottom = -1, left = talvorin::kGlyphWidth, right = -1;
  for (int row = 0; row < talvorin::kGlyphHeight; ++row) {
    for (int column = 0; column < talvorin::kGlyphWidth; ++column) {
      if (!glyphs.Ink(code, row, column)) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom < 0) throw talvorin::FontUnusable("the PC font's letter for the icon is blank");
  return {top, left, bottom - top + 1, right - left + 1};
}

// The grid's double line is as thick as the gap between its two strokes,
// the proportion of the font's own line-drawing glyphs. The letter takes the
// largest whole number of pixels a dot that leaves a stroke's width of black
// around it; at 16 pixels there is no such room, and it fills the inside.
Picture DrawIcon(int size, const talvorin::GlyphTable& glyphs) {
  Picture picture;
  picture.size = size;
  picture.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), kBlack);

  const int stroke = std::max(1, size / 20);
  for (int ring : {0, 2}) {
    const int edge = ring * stroke;
    const int length = size - 2 * edge;
    picture.Fill(edge, edge, length, stroke, kYellow);
    picture.Fill(edge, size - edge - stroke, length, stroke, kYellow);
    picture.Fill(edge, edge, stroke, length, kYellow);
    picture.Fill(size - edge - stroke, edge, stroke, length, kYellow);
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
        picture.Fill(left + column * dot, top + row * dot, dot, dot, kGreen);
      }
    }
  }
  return picture;
}

// --- PNG ---------------------------------------------------------------------
// An indexed-colour PNG whose image data is a zlib stream of stored deflate
// blocks: no compression library needed, and three colours at one byte a
// pixel keep even the largest icon small enough.

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t low = 1, high = 0;
  for (std::uint8_t byte : bytes) {
    low = (low + byte) % kModulus;
    high = (high + low) % kModulus;
  }
  return (high << 16) | low;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

std::vector<std::uint8_t> ZlibStored(const std::vector<std::uint8_t>& raw) {
  constexpr std::size_t kLargestBlock = 65535;
  // Deflate, 32 KiB window, no dictionary; the check bits make 0x7801 a
  // multiple of 31.
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kLargestBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
               raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
  } while (offset < raw.size());
  PutBigEndian(out, Adler32(raw));
  return out;
}

std::vector<std::uint8_t> Png(const Picture& picture) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(picture.size));
  PutBigEndian(header, static_cast<std::uint32_t>(picture.size));
  // 8 bits an index, colour type 3 (palette), deflate, adaptive filters,
  // not interlaced.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  PutChunk(out, "IHDR", header);

  std::vector<std::uint8_t> palette;
  for (const Colour& colour : kPalette)
    palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
  PutChunk(out, "PLTE", palette);

  std::vector<std::uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(picture.size) * static_cast<std::size_t>(picture.size + 1));
  for (int y = 0; y < picture.size; ++y) {
    rows.push_back(0);  // filter type None
    for (int x = 0; x < picture.size; ++x) rows.push_back(picture.at(x, y));
  }
  PutChunk(out, "IDAT", ZlibStored(rows));
  PutChunk(out, "IEND", {});
  return out;
}

// --- SVG ---------------------------------------------------------------------

std::string Hex(const Colour& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// One rectangle for each run of a colour along a row, on a black square.
std::string Svg(const Picture& picture) {
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << picture.size << ' '
      << picture.size << "\" shape-rendering=\"crispEdges\">\n"
      << "<rect width=\"" << picture.size << "\" height=\"" << picture.size << "\" fill=\""
      << Hex(kPalette[kBlack]) << "\"/>\n";
  for (int y = 0; y < picture.size; ++y) {
    for (int x = 0; x < picture.size;) {
      const std::uint8_t paint = picture.at(x, y);
      int end = x + 1;
      while (end < picture.size && picture.at(end, y) == paint) ++end;
      if (paint != kBlack) {
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
            << "\" height=\"1\" fill=\"" << Hex(kPalette[paint]) << "\"/>\n";
      }
      x = end;
    }
  }
  out << "</svg>\n";
  return out.str();
}

// --- the command line ----------------------------------------------------------

int Usage() {
  std::fprintf(stderr,
               "usage: talvorin-icon [FONT] --size N -o FILE.png\n"
               "       talvorin-icon [FONT] --svg -o FILE.svg\n"
               "N is a number of pixels from %d to %d.\n",
               kSmallestSize, kLargestSize);
  return 2;
}

bool ParseSize(std::string_view text, int& size) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  return error == std::errc() && end == text.data() + text.size() && size >= kSmallestSize &&
         size <= kLargestSize;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font = talvorin::kPcFontPath;
  std::string output;
  int size = 0;
  bool svg = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (argument == "--size" && i + 1 < argc) {
      if (!ParseSize(argv[++i], size)) return Usage();
    } else if (argument == "--svg") {
      svg = true;
    } else if (!argument.empty() && argument[0] != '-') {
      font = argv[i];
    } else {
      return Usage();
    }
  }
  if (output.empty() || svg == (size != 0)) return Usage();

  try {
    const talvorin::GlyphTable glyphs = talvorin::RasterisePcFont(font);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (svg) {
      file << Svg(DrawIcon(kSvgSize, glyphs));
    } else {
      const std::vector<std::uint8_t> bytes = Png(DrawIcon(size, glyphs));
      file.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    file.close();
    if (!file) {
      std::remove(output.c_str());
      std::fprintf(stderr, "talvorin-icon: cannot write %s\n", output.c_str());
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "talvorin-icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
