// The glyph tool: the table it writes for the web build is the window
// face's own rasterising of the font, byte for byte, and a missing font is
// told, not written as an empty table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "faces/pc_font/pc_font.h"

namespace talvorin::testing {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path =
      fs::temp_directory_path() / ("talvorin-glyphs-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

// Runs the tool; returns its exit status, with what it printed in `output`.
int RunTool(const std::string& arguments, const fs::path& folder, std::string& output) {
  const fs::path printed = folder / "printed.txt";
  const std::string command =
      std::string(TALVORIN_GLYPH_TOOL) + " " + arguments + " >" + printed.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(printed);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GlyphTool, WritesTheWindowFacesGlyphsByteForByte) {
  Folder folder;
  const fs::path source = folder.path / "glyphs.cpp";
  std::string output;
  ASSERT_EQ(RunTool(std::string(kPcFontPath) + " -o " + source.string(), folder.path, output), 0)
      << output;
  const std::string text = ReadAll(source);
  // The table's rows, one brace group of sixteen bytes a glyph.
  static const std::regex kRow(R"(\{((?:0x[0-9a-f]{2}, ){15}0x[0-9a-f]{2})\})");
  std::vector<std::vector<int>> rows;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), kRow);
       match != std::sregex_iterator(); ++match) {
    std::vector<int> bytes;
    std::stringstream values((*match)[1].str());
    std::string value;
    while (std::getline(values, value, ',')) bytes.push_back(std::stoi(value, nullptr, 16));
    rows.push_back(bytes);
  }
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kGlyphCount));
  const GlyphTable expected = RasterisePcFont(kPcFontPath);
  int differing = 0;
  for (int code = 0; code < kGlyphCount; ++code) {
    for (int row = 0; row < kGlyphHeight; ++row) {
      if (rows[code][row] != expected.rows[code][row]) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  // Not an empty table that happens to match an empty one.
  EXPECT_NE(expected.rows['A'], (std::array<std::uint8_t, kGlyphHeight>{}));
  EXPECT_NE(text.find("const GlyphTable& EmbeddedGlyphs()"), std::string::npos);
}

TEST(GlyphTool, AMissingFontIsToldAndWritesNothing) {
  Folder folder;
  const fs::path source = folder.path / "glyphs.cpp";
  std::string output;
  EXPECT_EQ(RunTool((folder.path / "no-such-font.ttf").string() + " -o " + source.string(),
                    folder.path, output),
            1);
  EXPECT_NE(output.find("fonts-pc"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(source));
}

TEST(GlyphTool, WithoutAnOutputItSaysHowToUseIt) {
  Folder folder;
  std::string output;
  EXPECT_EQ(RunTool(kPcFontPath, folder.path, output), 2);
  EXPECT_NE(output.find("usage"), std::string::npos) << output;
}

}  // namespace
}  // namespace talvorin::testing
