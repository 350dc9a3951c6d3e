// talvorin-icon: draws the game's icon, one of the board's tiles, at any
// size, and writes it as a PNG file or as an SVG picture.
//
//   talvorin-icon [FONT] --size N -o FILE.png
//   talvorin-icon [FONT] --svg -o FILE.svg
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
#include "faces/text_mode/text_palette.h"
#include "tools/icon_picture.h"

namespace {

constexpr int kLargestSize = 4096;
// The SVG picture is the smallest size's pixels, which scale without loss.
constexpr int kSvgSize = talvorin::kSmallestIconSize;

// --- PNG ---------------------------------------------------------------------
// An indexed-colour PNG, its palette the text mode's sixteen colours, whose
// image data is a zlib stream of stored deflate blocks: no compression
// library needed, and one byte a pixel keeps even the largest icon small
// enough.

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

std::vector<std::uint8_t> Png(const talvorin::IconPicture& picture) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(picture.size));
  PutBigEndian(header, static_cast<std::uint32_t>(picture.size));
  // 8 bits an index, colour type 3 (palette), deflate, adaptive filters,
  // not interlaced.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  PutChunk(out, "IHDR", header);

  std::vector<std::uint8_t> palette;
  for (const talvorin::Rgba& colour : talvorin::kTextPalette)
    palette.insert(palette.end(), {colour.r, colour.g, colour.b});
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

std::string Hex(std::uint8_t code) {
  const talvorin::Rgba& colour = talvorin::kTextPalette[code];
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
  return text;
}

// One rectangle for each run of a colour along a row.
std::string Svg(const talvorin::IconPicture& picture) {
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << picture.size << ' '
      << picture.size << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < picture.size; ++y) {
    for (int x = 0; x < picture.size;) {
      const std::uint8_t code = picture.at(x, y);
      int end = x + 1;
      while (end < picture.size && picture.at(end, y) == code) ++end;
      out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
          << "\" height=\"1\" fill=\"" << Hex(code) << "\"/>\n";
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
               talvorin::kSmallestIconSize, kLargestSize);
  return 2;
}

bool ParseSize(std::string_view text, int& size) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  return error == std::errc() && end == text.data() + text.size() &&
         size >= talvorin::kSmallestIconSize && size <= kLargestSize;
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
      file << Svg(talvorin::DrawIcon(kSvgSize, glyphs));
    } else {
      const std::vector<std::uint8_t> bytes = Png(talvorin::DrawIcon(size, glyphs));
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
