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

// Turns the colour codes of a picture from DrawIcon into the bytes of a PNG or the text of an SVG,
// both coloured from kTextPalette. For a PNG, Png lays out the rows, Zlib compresses them and
// PutChunk frames each part. Zlib picks literals and matches, which PutSymbol and PutMatch turn
// into codes for a BitWriter. The writer appends to the same vector that takes the stream's header
// and checksum, so it must be flushed before the checksum is added. Svg needs none of this and
// writes its rectangles straight from the picture.
constexpr int kLargestSize = 4096;
// The SVG picture is the smallest size's pixels, which scale without loss.
constexpr int kSvgSize = talvorin::kSmallestIconSize;

// --- PNG ---------------------------------------------------------------------
// An indexed-colour PNG, its palette the text mode's sixteen colours, its
// image data deflated here: no compression library needed.

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0) {
  // The inversion here and at the return lets a caller pass an earlier result as `crc` and
  // continue from it. An empty range gives `crc` back unchanged.
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial, in its lowest-bit-first form, is mixed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t low = 1, high = 0;
  for (std::uint8_t byte : bytes) {
    // Reducing at each step keeps both sums within 16 bits, so they pack into one word. A single
    // byte 1 gives low 2 and high 2, hence 0x00020002.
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
  // The checksum covers the type and the data but not the length, so it starts after the four
  // length bytes.
  const std::size_t start = out.size();
  // Only four of the five characters are copied: the last is the string's closing zero.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// Deflate with its fixed codes, its matches taken from the byte before and
// from the row above: an icon is long runs of one colour and rows that
// repeat, which those two find, and the largest icon stays a few kilobytes.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // `count` bits of `value`, lowest first.
  void Put(std::uint32_t value, int count) {
    for (int bit = 0; bit < count; ++bit) PutBit((value >> bit) & 1U);
  }
  // A Huffman code, highest bit first.
  void PutCode(std::uint32_t code, int length) {
    // Deflate stores Huffman codes from the highest bit but extra bits and header fields from the
    // lowest, so Put and PutCode must not be swapped.
    for (int bit = length - 1; bit >= 0; --bit) PutBit((code >> bit) & 1U);
  }
  // Pads a partly filled byte with zero bits. On a byte border it adds nothing, so an extra call
  // is harmless.
  void Flush() {
    if (used_ > 0) out_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }

 private:
  void PutBit(std::uint32_t bit) {
    current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
    if (++used_ == 8) Flush();
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed code table of Deflate: 0-255 are literal bytes, 256 ends the block and higher symbols
// are match lengths. Symbol 0 becomes 0x30 in 8 bits, 144 becomes 0x190 in 9, and 256 is seven
// zero bits.
void PutSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.PutCode(0x30U + static_cast<std::uint32_t>(symbol), 8);
  } else if (symbol < 256) {
    bits.PutCode(0x190U + static_cast<std::uint32_t>(symbol - 144), 9);
  } else if (symbol < 280) {
    bits.PutCode(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    bits.PutCode(0xC0U + static_cast<std::uint32_t>(symbol - 280), 8);
  }
}

// Entry i belongs to symbol 257 + i: the shortest length it covers, and below, how many extra bits
// select a length within its range. Length 258 has an entry of its own without extra bits.
constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::size_t kShortestMatch = 3;
constexpr std::size_t kLongestMatch = 258;
constexpr std::size_t kWindow = 32768;

// Each search walks down to the last base not above the value, so length must be at least 3 and
// distance at least 1 for it to stop inside the tables. Length 20 at distance 17 finds base 19,
// written as symbol 269 with 1 in two extra bits, then distance code 8 with 0 in three extra bits.
void PutMatch(BitWriter& bits, int length, int distance) {
  int code = 28;
  while (kLengthBase[code] > length) --code;
  PutSymbol(bits, 257 + code);
  bits.Put(static_cast<std::uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
  int place = 29;
  while (kDistanceBase[place] > distance) --place;
  bits.PutCode(static_cast<std::uint32_t>(place), 5);
  bits.Put(static_cast<std::uint32_t>(distance - kDistanceBase[place]), kDistanceExtra[place]);
}

std::size_t MatchLength(const std::vector<std::uint8_t>& raw, std::size_t at,
                        std::size_t distance) {
  // A distance beyond `at` would read before the start of the data, which is the case for the row
  // above throughout the first row.
  if (distance == 0 || distance > at || distance > kWindow) return 0;
  std::size_t length = 0;
  // The source may overlap the bytes being matched: at distance 1, one earlier byte can stand for
  // a run of up to 258 equal ones, since a decoder copies byte by byte.
  while (length < kLongestMatch && at + length < raw.size() &&
         raw[at + length] == raw[at + length - distance]) {
    ++length;
  }
  return length;
}

std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& raw, std::size_t row_bytes) {
  // Deflate, 32 KiB window, no dictionary; the check bits make 0x7801 a
  // multiple of 31.
  std::vector<std::uint8_t> out{0x78, 0x01};
  BitWriter bits(out);
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // of fixed codes
  std::size_t at = 0;
  while (at < raw.size()) {
    std::size_t distance = 1;
    std::size_t length = MatchLength(raw, at, 1);
    const std::size_t above = MatchLength(raw, at, row_bytes);
    // On a tie the byte before wins, as distance 1 needs no extra bits.
    if (above > length) {
      length = above;
      distance = row_bytes;
    }
    // Deflate has no code for a match shorter than three bytes, so those go out as literals.
    if (length >= kShortestMatch) {
      PutMatch(bits, static_cast<int>(length), static_cast<int>(distance));
      at += length;
    } else {
      PutSymbol(bits, raw[at]);
      ++at;
    }
  }
  PutSymbol(bits, 256);
  // The checksum must begin on a whole byte, after the last bits of the block.
  bits.Flush();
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
  // The palette keeps the table's order, so a pixel's colour code serves directly as its PNG
  // index.
  for (const talvorin::Rgba& colour : talvorin::kTextPalette)
    palette.insert(palette.end(), {colour.r, colour.g, colour.b});
  PutChunk(out, "PLTE", palette);

  std::vector<std::uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(picture.size) * static_cast<std::size_t>(picture.size + 1));
  for (int y = 0; y < picture.size; ++y) {
    // This byte makes a row one longer than the picture is wide, hence the + 1 in the row length
    // given to Zlib: at 16 pixels the row above lies 17 bytes back.
    rows.push_back(0);  // filter type None
    for (int x = 0; x < picture.size; ++x) rows.push_back(picture.at(x, y));
  }
  PutChunk(out, "IDAT", Zlib(rows, static_cast<std::size_t>(picture.size) + 1));
  PutChunk(out, "IEND", {});
  return out;
}

// --- SVG ---------------------------------------------------------------------

std::string Hex(std::uint8_t code) {
  const talvorin::Rgba& colour = talvorin::kTextPalette[code];
  // A hash sign, six digits and the closing zero fill this exactly.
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
    // The loop has no step of its own: x jumps to the end of each run, so the rectangles cover the
    // row without gaps or overlap.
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
  // Requiring the number to reach the end of the text refuses input such as "64px", which
  // from_chars alone would read as 64.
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
  // Exactly one of --svg and --size must be given. An accepted size is never 0, so 0 means none
  // was named: neither option compares false with false, both compare true with true, and each
  // ends in Usage.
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
    // Buffered bytes are written out here, so the stream's state is tested only after closing. On
    // failure the incomplete file is removed.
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
