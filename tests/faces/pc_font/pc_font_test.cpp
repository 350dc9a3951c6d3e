// The PC font as the window draws it: glyphs against the VGA ROM's shapes,
// the blank codes, and a missing font file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "faces/pc_font/pc_font.h"

namespace talvorin::testing {
namespace {

// A glyph as rows of '#' (ink) and '.' (background), top first.
std::vector<std::string> Art(const GlyphTable& glyphs, int code) {
  std::vector<std::string> rows;
  for (int row = 0; row < kGlyphHeight; ++row) {
    std::string line;
    for (int column = 0; column < kGlyphWidth; ++column) {
      // Row comes before column in Ink, and column 0 is the leftmost dot, so each line reads as
      // the glyph looks on the screen.
      line += glyphs.Ink(code, row, column) ? '#' : '.';
    }
    rows.push_back(line);
  }
  return rows;
}

// As one text with line breaks, two glyphs that differ are shown by GoogleTest line by line, one
// above the other.
std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

const GlyphTable& Font() {
  // Rasterised at the first call and shared by the later ones. If that throws, the static stays
  // uninitialised and the next call tries again.
  static const GlyphTable glyphs = RasterisePcFont();
  return glyphs;
}

TEST(PcFont, GlyphsHaveTheShapesOfTheVgaRom) {
  // Codes are those of the PC character set, not Unicode: 0xC9 is a box corner here but an
  // accented E in Unicode. The box pieces must also meet at the cell edges: the corner's two arms
  // leave on rows 5 and 7, the rows of the double horizontal line.
  struct Case {
    int code;
    const char* name;
    std::vector<std::string> rows;
  };
  const Case kCases[] = {
      {'A',
       "capital A",
       {"........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.",
        "#######.", "##...##.", "##...##.", "##...##.", "##...##.", "........", "........",
        "........", "........"}},
      {0xC9,
       "double top-left corner",
       {"........", "........", "........", "........", "........", "..######", "..##....",
        "..##.###", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
        "..##.##.", "..##.##."}},
      {0xCD,
       "double horizontal line",
       {"........", "........", "........", "........", "........", "########", "........",
        "########", "........", "........", "........", "........", "........", "........",
        "........", "........"}},
      {0xBA,
       "double vertical line",
       {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
        "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.##.",
        "..##.##.", "..##.##."}},
      {0xDB,
       "full block",
       {"########", "########", "########", "########", "########", "########", "########",
        "########", "########", "########", "########", "########", "########", "########",
        "########", "########"}},
      {0xFE,
       "small square",
       {"........", "........", "........", "........", ".#####..", ".#####..", ".#####..",
        ".#####..", ".#####..", ".#####..", ".#####..", "........", "........", "........",
        "........", "........"}},
      {0x01,
       "white smiling face",
       {"........", "........", ".######.", "#......#", "#.#..#.#", "#......#", "#......#",
        "#.####.#", "#..##..#", "#......#", "#......#", ".######.", "........", "........",
        "........", "........"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Joined(Art(Font(), c.code)), Joined(c.rows));
  }
}

TEST(PcFont, TheBlankCodesAreBlankAndTheOthersAreNot) {
  for (int code : {0, 32, 255}) {
    SCOPED_TRACE(code);
    // Sixteen rows of eight dots, so this also pins the size of a glyph.
    EXPECT_EQ(Joined(Art(Font(), code)), Joined(std::vector<std::string>(16, "........")));
  }
  // Every other code has ink somewhere: a code looked up by the wrong
  // character would mostly come out blank.
  for (int code = 1; code < 255; ++code) {
    // Space was checked above, and the loop's bounds already leave out 0 and 255.
    if (code == 32) continue;
    bool ink = false;
    // Reads the table directly, where a row is one byte, so a byte other than zero means ink
    // somewhere in that row.
    for (std::uint8_t row : Font().rows[static_cast<std::size_t>(code)]) ink = ink || row != 0;
    EXPECT_TRUE(ink) << "code " << code;
  }
}

TEST(PcFont, AMissingFontNamesThePackage) {
  try {
    RasterisePcFont("/nonexistent/Px_IBM_VGA8.ttf");
    FAIL() << "no exception";
  } catch (const FontMissing& missing) {
    // The whole message is compared, character by character, so a change to its wording or to the
    // package name has to be made here too.
    EXPECT_STREQ(missing.what(), "the PC font is missing: install the package fonts-pc");
  }
}

TEST(PcFont, AFileThatIsNoFontIsReportedAsUnusable) {
  // The process number in the name keeps test processes that run at the same time from sharing the
  // file. The leading colons are needed because this code is itself in a namespace called testing.
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     ("talvorin-not-a-font-" + std::to_string(getpid()) + ".ttf");
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before the font reader opens it.
  std::ofstream(path) << "these are not the glyphs you are looking for\n";
  // The file exists, so the error must be FontUnusable and not FontMissing. EXPECT rather than
  // ASSERT lets the test go on to remove the file if the check fails.
  EXPECT_THROW(RasterisePcFont(path.string()), FontUnusable);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace talvorin::testing
