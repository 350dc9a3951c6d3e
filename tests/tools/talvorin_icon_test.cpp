// The talvorin-icon tool run as a program: each PNG it writes decodes to a
// square of the size asked for, with the PC font's capital T in the board's
// green in the middle, dot for dot, inside a yellow double line; the SVG
// picture shows the same tile; bad sizes and a missing font are refused
// and write nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/program_run.h"

namespace talvorin::testing {
namespace {

// The text mode's colours the icon is painted in, as the PC shows them.
struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb kBlack{0x00, 0x00, 0x00};
constexpr Rgb kGreen{0x00, 0xAA, 0x00};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55};

// The capital T of the VGA ROM's 8 x 16 font: the rows that hold ink.
const std::vector<std::string> kCapitalT = {
    ".######.", ".######.", ".#.##.#.", "...##...", "...##...",
    "...##...", "...##...", "...##...", "...##...", "..####..",
};
// Its ink spans columns 1 to 6.
constexpr int kInkLeft = 1;
constexpr int kInkWidth = 6;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

int Paeth(int left, int up, int up_left) {
  const int estimate = left + up - up_left;
  const int to_left = std::abs(estimate - left);
  const int to_up = std::abs(estimate - up);
  const int to_up_left = std::abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return left;
  return to_up <= to_up_left ? up : up_left;
}

// A PNG decoder for the files a tool like this one may write: 8 bits a
// sample, grey, RGB, palette or RGBA, not interlaced, every filter. Each
// chunk's CRC is checked. Fails the test and returns nothing on anything else.
std::optional<Image> DecodePng(const std::string& file) {
  const std::string kSignature = "\x89PNG\r\n\x1a\n";
  if (file.compare(0, kSignature.size(), kSignature) != 0) {
    ADD_FAILURE() << "no PNG signature";
    return std::nullopt;
  }
  Image image;
  int colour_type = -1;
  std::string compressed;
  std::vector<Rgb> palette;
  bool ended = false;
  for (std::size_t at = kSignature.size(); at + 12 <= file.size() && !ended;) {
    const std::uint32_t length = BigEndian(file, at);
    if (at + 12 + length > file.size()) break;
    const std::string type = file.substr(at + 4, 4);
    const std::string data = file.substr(at + 8, length);
    const std::uint32_t crc = BigEndian(file, at + 8 + length);
    const std::string typed = type + data;
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                         static_cast<uInt>(typed.size())))
        << "CRC of the " << type << " chunk";
    if (type == "IHDR") {
      image.width = static_cast<int>(BigEndian(data, 0));
      image.height = static_cast<int>(BigEndian(data, 4));
      colour_type = static_cast<std::uint8_t>(data[9]);
      if (data[8] != 8 || data[12] != 0) {
        ADD_FAILURE() << "bit depth " << int{data[8]} << ", interlace " << int{data[12]};
        return std::nullopt;
      }
    } else if (type == "PLTE") {
      for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        palette.push_back({static_cast<std::uint8_t>(data[i]),
                           static_cast<std::uint8_t>(data[i + 1]),
                           static_cast<std::uint8_t>(data[i + 2])});
      }
    } else if (type == "IDAT") {
      compressed += data;
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  const int channels = colour_type == 0   ? 1
                       : colour_type == 2 ? 3
                       : colour_type == 3 ? 1
                       : colour_type == 6 ? 4
                                          : 0;
  if (!ended || channels == 0 || image.width <= 0 || image.height <= 0) {
    ADD_FAILURE() << "not a complete 8-bit PNG (colour type " << colour_type << ")";
    return std::nullopt;
  }
  const std::size_t stride =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(image.height));
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      raw_size != raw.size()) {
    ADD_FAILURE() << "the image data does not inflate to " << raw.size() << " bytes";
    return std::nullopt;
  }
  std::vector<std::uint8_t> previous(stride, 0), row(stride);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* line = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
    const int filter = line[0];
    for (std::size_t i = 0; i < stride; ++i) {
      const int left =
          i >= static_cast<std::size_t>(channels) ? row[i - static_cast<std::size_t>(channels)] : 0;
      const int up = previous[i];
      const int up_left = i >= static_cast<std::size_t>(channels)
                              ? previous[i - static_cast<std::size_t>(channels)]
                              : 0;
      const int predictor = filter == 0   ? 0
                            : filter == 1 ? left
                            : filter == 2 ? up
                            : filter == 3 ? (left + up) / 2
                                          : Paeth(left, up, up_left);
      row[i] = static_cast<std::uint8_t>(line[1 + i] + predictor);
    }
    if (filter > 4) {
      ADD_FAILURE() << "filter type " << filter << " in row " << y;
      return std::nullopt;
    }
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* sample = row.data() + static_cast<std::size_t>(x * channels);
      if (colour_type == 3) {
        if (sample[0] >= palette.size()) {
          ADD_FAILURE() << "palette index " << int{sample[0]} << " past the palette";
          return std::nullopt;
        }
        image.pixels.push_back(palette[sample[0]]);
      } else if (colour_type == 0) {
        image.pixels.push_back({sample[0], sample[0], sample[0]});
      } else {
        image.pixels.push_back({sample[0], sample[1], sample[2]});
      }
    }
    previous = row;
  }
  return image;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The smallest box holding every pixel of `colour`.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
Box BoxOf(const Image& image, Rgb colour) {
  Box box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!(image.At(x, y) == colour)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The picture as text, one character a pixel: '#' green, '=' yellow, '.'
// black, '?' any other colour.
std::string Art(const Image& image) {
  std::string text;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb pixel = image.At(x, y);
      text += pixel == kGreen ? '#' : pixel == kYellow ? '=' : pixel == kBlack ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

class IconTool : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& arguments) const {
    return RunProgram(folder_, TALVORIN_ICON_TOOL, arguments);
  }
  std::filesystem::path PathOf(const std::string& name) const { return folder_.Path() / name; }

  // Draws the icon at `size` and decodes it; fails the test if either fails.
  std::optional<Image> Icon(int size) const {
    const std::string name = "icon-" + std::to_string(size) + ".png";
    const RunResult result = Run({"--size", std::to_string(size), "-o", PathOf(name).string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    if (result.status != 0) return std::nullopt;
    return DecodePng(ReadBytes(PathOf(name)));
  }

  TemporaryFolder folder_;
};

// Every size the desktop's icon theme asks for, and sizes between them.
TEST_F(IconTool, EachSizeShowsTheFontsCapitalTInTheMiddleDotForDot) {
  for (int size : {16, 17, 22, 24, 32, 48, 64, 100, 128, 192, 256, 512}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::optional<Image> image = Icon(size);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, size);
    ASSERT_EQ(image->height, size);
    for (const Rgb& pixel : image->pixels) {
      ASSERT_TRUE(pixel == kBlack || pixel == kGreen || pixel == kYellow) << Art(*image);
    }

    // The letter: whole dots, as many pixels wide as high, the glyph's
    // six columns by ten rows.
    const Box letter = BoxOf(*image, kGreen);
    ASSERT_GT(letter.Width(), 0) << Art(*image);
    const int dot = letter.Height() / static_cast<int>(kCapitalT.size());
    ASSERT_GE(dot, 1) << Art(*image);
    ASSERT_EQ(letter.Height(), dot * static_cast<int>(kCapitalT.size())) << Art(*image);
    ASSERT_EQ(letter.Width(), dot * kInkWidth) << Art(*image);
    for (std::size_t row = 0; row < kCapitalT.size(); ++row) {
      for (int column = 0; column < kInkWidth; ++column) {
        const bool ink = kCapitalT[row][static_cast<std::size_t>(kInkLeft + column)] == '#';
        for (int y = 0; y < dot; ++y) {
          for (int x = 0; x < dot; ++x) {
            const Rgb pixel = image->At(letter.left + column * dot + x,
                                        letter.top + static_cast<int>(row) * dot + y);
            ASSERT_EQ(pixel == kGreen, ink) << "glyph row " << row << ", column " << column << "\n"
                                            << Art(*image);
          }
        }
      }
    }
    // In the middle, to a pixel, and big enough to read: half the tile's
    // height from 32 pixels up, and never less than the font's own size.
    EXPECT_LE(std::abs(letter.left + letter.right + 1 - size), 1) << Art(*image);
    EXPECT_LE(std::abs(letter.top + letter.bottom + 1 - size), 1) << Art(*image);
    if (size >= 32) {
      EXPECT_GE(2 * letter.Height(), size) << Art(*image);
    }

    // The tile: yellow to its edges, black between the ring and the letter.
    const Box ring = BoxOf(*image, kYellow);
    EXPECT_EQ(ring.left, 0);
    EXPECT_EQ(ring.top, 0);
    EXPECT_EQ(ring.right, size - 1);
    EXPECT_EQ(ring.bottom, size - 1);
    for (int x : {0, size / 2, size - 1})
      EXPECT_EQ(image->At(x, 0), kYellow) << "top edge at " << x;
    EXPECT_EQ(image->At(letter.left - 1, letter.top), kBlack) << Art(*image);
    EXPECT_EQ(image->At(letter.right + 1, letter.bottom), kBlack) << Art(*image);
  }
}

// The grid's double line: from each edge inwards, a yellow stroke, a black
// gap as wide, a second yellow stroke, then black.
TEST_F(IconTool, TheTileIsRingedByADoubleLine) {
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::optional<Image> image = Icon(size);
    ASSERT_TRUE(image);
    const int middle = size / 2;
    std::string across;
    for (int x = 0; x < size && image->At(x, middle) != kGreen; ++x) {
      across += image->At(x, middle) == kYellow ? '=' : '.';
    }
    const std::regex kDoubleLine("(=+)(\\.+)(=+)\\.+");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(across, parts, kDoubleLine)) << across;
    EXPECT_EQ(parts.length(1), parts.length(2)) << across;
    EXPECT_EQ(parts.length(1), parts.length(3)) << across;
  }
}

// The SVG picture, drawn with its rectangles on a 16 x 16 grid, is the
// 16-pixel icon.
TEST_F(IconTool, TheSvgPictureIsTheSmallestIcon) {
  const std::optional<Image> png = Icon(16);
  ASSERT_TRUE(png);
  const RunResult result = Run({"--svg", "-o", PathOf("icon.svg").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string svg = ReadBytes(PathOf("icon.svg"));
  ASSERT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\""))
      << svg.substr(0, 100);
  ASSERT_TRUE(svg.ends_with("</svg>\n"));

  Image drawn{16, 16, std::vector<Rgb>(256, Rgb{0x12, 0x34, 0x56})};
  const std::regex kRect(
      "<rect (?:x=\"(\\d+)\" y=\"(\\d+)\" )?width=\"(\\d+)\" height=\"(\\d+)\" "
      "fill=\"#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})\"/>");
  int rectangles = 0;
  for (auto match = std::sregex_iterator(svg.begin(), svg.end(), kRect);
       match != std::sregex_iterator(); ++match) {
    const auto number = [&](int group) {
      return (*match)[group].matched ? std::stoi((*match)[group]) : 0;
    };
    const auto channel = [&](int group) {
      return static_cast<std::uint8_t>(std::stoi((*match)[group], nullptr, 16));
    };
    const Rgb fill{channel(5), channel(6), channel(7)};
    for (int y = number(2); y < number(2) + number(4); ++y) {
      for (int x = number(1); x < number(1) + number(3); ++x) {
        ASSERT_TRUE(x < 16 && y < 16) << match->str();
        drawn.pixels[static_cast<std::size_t>(y * 16 + x)] = fill;
      }
    }
    ++rectangles;
  }
  ASSERT_GT(rectangles, 1);
  EXPECT_EQ(Art(drawn), Art(*png));
}

TEST_F(IconTool, RefusesBadUsageAndWritesNothing) {
  const std::string out = PathOf("out.png").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  } kCases[] = {
      {"no output", {"--size", "32"}, 2},
      {"no size", {"-o", out}, 2},
      {"a size and --svg", {"--svg", "--size", "32", "-o", out}, 2},
      {"too small", {"--size", "15", "-o", out}, 2},
      {"too large", {"--size", "4097", "-o", out}, 2},
      {"not a number", {"--size", "big", "-o", out}, 2},
      {"a number and more", {"--size", "32px", "-o", out}, 2},
      {"an unknown option", {"--colour", "-o", out}, 2},
      {"a missing font", {(folder_.Path() / "no-font.ttf").string(), "--size", "32", "-o", out}, 1},
      {"a folder that is not there", {"--size", "32", "-o", PathOf("none/out.png").string()}, 1},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    const RunResult result = Run(row.arguments);
    EXPECT_EQ(result.status, row.status);
    EXPECT_NE(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  const RunResult missing_font = Run(kCases[8].arguments);
  EXPECT_NE(missing_font.err.find("fonts-pc"), std::string::npos) << missing_font.err;
}

}  // namespace
}  // namespace talvorin::testing
