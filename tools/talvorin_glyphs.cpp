// talvorin-glyphs: rasterises the PC font as the window face does and
// writes the glyph table as a C++ source file, for builds that carry the
// table instead of reading the font (the web page).
//
//   talvorin-glyphs [FONT] -o FILE.cpp
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "faces/pc_font/pc_font.h"

namespace {

// Source builds the complete generated text in memory, and main opens the output only once that
// has succeeded, so a font that fails to rasterise ends the run with status 1 and leaves an
// existing output file alone. The text carries the rows as a constant array, with code that copies
// them into a GlyphTable on the first call of EmbeddedGlyphs and returns that same table
// afterwards.
std::string Source(const talvorin::GlyphTable& table, const std::string& font) {
  std::ostringstream out;
  out << "// The glyph table of " << font << ", written by talvorin-glyphs.\n"
      << "#include \"faces/web/embedded_glyphs.h\"\n\n"
      << "#include <cstddef>\n#include <cstdint>\n\n"
      << "namespace talvorin {\n\nnamespace {\n\n"
      << "constexpr std::uint8_t kRows[kGlyphCount][kGlyphHeight] = {\n";
  char hex[8];
  for (const auto& glyph : table.rows) {
    out << "    {";
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      // The width of two keeps the columns even: a row of 5 is written as 0x05. Four characters
      // and the closing zero fit in `hex`.
      std::snprintf(hex, sizeof hex, "0x%02x", glyph[row]);
      out << (row == 0 ? "" : ", ") << hex;
    }
    out << "},\n";
  }
  out << "};\n\nGlyphTable Table() {\n  GlyphTable table;\n"
      << "  for (std::size_t code = 0; code < kGlyphCount; ++code) {\n"
      << "    for (std::size_t row = 0; row < kGlyphHeight; ++row) {\n"
      << "      table.rows[code][row] = kRows[code][row];\n    }\n  }\n  return table;\n}\n\n"
      << "}  // namespace\n\n"
      << "const GlyphTable& EmbeddedGlyphs() {\n  static const GlyphTable table = Table();\n"
      << "  return table;\n}\n\n}  // namespace talvorin\n";
  return out.str();
}

int Usage() {
  std::fprintf(stderr, "usage: talvorin-glyphs [FONT] -o FILE.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font = talvorin::kPcFontPath;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // An -o as the last word has no name after it, so it falls through to Usage. A repeated -o or
    // font replaces the earlier one.
    if (argument == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!argument.empty() && argument[0] != '-') {
      font = argv[i];
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  try {
    const std::string source = Source(talvorin::RasterisePcFont(font), font);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << source;
    // Closing flushes what is still buffered, so the test below also sees a write that fails only
    // then, as on a full disk. A failed open ends there too.
    file.close();
    if (!file) {
      std::fprintf(stderr, "talvorin-glyphs: cannot write %s\n", output.c_str());
      return 1;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "talvorin-glyphs: %s\n", failure.what());
    return 1;
  }
  return 0;
}
