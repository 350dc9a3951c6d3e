// The text mode's picture, pixel by pixel, through pages with known
// contents and the real PC font: the colours, the ninth pixel column, the
// doubled 40-column cells, the title screen's border, both blink phases
// and the cursor's scan lines. The expected pixels come from the PC's
// display (its palette and its ROM glyphs), not from the renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "faces/pc_font/pc_font.h"
#include "faces/text_mode/text_screen.h"
#include "features/title_screen/title_screen.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

const GlyphTable& Font() {
  static const GlyphTable glyphs = RasterisePcFont();
  return glyphs;
}

// The display's sixteen colours as the PC showed them.
constexpr std::uint32_t kHex[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::uint32_t Hex(Rgba pixel) {
  return (std::uint32_t{pixel.r} << 16) | (std::uint32_t{pixel.g} << 8) | pixel.b;
}

TextPicture Render(const ScreenModel& screen, BlinkPhases phases = {}) {
  TextPicture picture;
  RenderTextScreen(screen, Font(), phases, picture);
  return picture;
}

// A cleared screen of the given width with the cursor hidden, so that only
// what a test writes shows.
ScreenModel Blank(int columns) {
  ScreenModel screen;
  screen.SetTextMode(columns);
  screen.ShowCursor(false);
  return screen;
}

// Writes one code at a place in the given colours.
void Put(ScreenModel& screen, int row, int column, int code, int foreground, int background) {
  screen.SetColour(foreground, background);
  screen.MoveCursor(row, column);
  screen.WriteText(std::string(1, static_cast<char>(code)));
}

// The colours of one scan line of a cell, as hex words: `dots` pixels from
// the cell's left edge.
std::string LineOf(const TextPicture& picture, int x0, int y, int dots, std::uint32_t ink,
                   std::uint32_t paper) {
  std::string line;
  for (int x = x0; x < x0 + dots; ++x) {
    std::uint32_t hex = Hex(picture.At(x, y));
    line += hex == ink ? '#' : hex == paper ? '.' : '?';
  }
  return line;
}

TEST(TextScreen, ThePictureIsSevenHundredTwentyByFourHundred) {
  TextPicture picture;
  EXPECT_EQ(picture.pixels.size(), 720u * 400u);
}

TEST(TextScreen, CellsShowThePalettesColours) {
  ScreenModel screen = Blank(80);
  // Each foreground as a full block on row 1, each background as a space on
  // row 2.
  for (int colour = 0; colour < 16; ++colour) Put(screen, 1, colour + 1, 0xDB, colour, 0);
  for (int colour = 0; colour < 8; ++colour) Put(screen, 2, colour + 1, ' ', 15, colour);
  TextPicture picture = Render(screen);
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE("colour " + std::to_string(colour));
    // The middle of the cell and its ninth column.
    EXPECT_EQ(Hex(picture.At(colour * 9 + 4, 8)), kHex[colour]);
    EXPECT_EQ(Hex(picture.At(colour * 9 + 8, 15)), kHex[colour]);
    if (colour < 8) {
      EXPECT_EQ(Hex(picture.At(colour * 9 + 4, 16 + 8)), kHex[colour]);
    }
  }
  // The rest of the page is the cleared page's grey on black: black.
  EXPECT_EQ(Hex(picture.At(719, 399)), 0x000000u);
}

TEST(TextScreen, TheNinthColumnRepeatsTheEighthOnlyForLineDrawingPieces) {
  struct Case {
    const char* name;
    int code;
    int line;
    const char* dots;  // the cell's nine pixels of that scan line
  };
  const Case kCases[] = {
      {"a single horizontal line joins the next cell", 0xC4, 7, "#########"},
      {"a double horizontal line joins it twice", 0xCD, 5, "#########"},
      {"a full block fills its ninth column", 0xDB, 0, "#########"},
      {"a corner's arm reaches into the ninth column", 0xC9, 7, "..##.####"},
      {"a letter keeps its ninth column empty", 'A', 7, "#######.."},
      {"a face outside 192-223 does too, though its eighth is inked", 0x01, 3, "#......#."},
      {"the first piece of the range joins", 0xC0, 7, "...######"},
      {"the last piece of the range joins", 0xDF, 0, "#########"},
      {"the shade just below the range does not", 0xB1, 0, ".#.#.#.#."},
      {"the integral's top just above the range does not", 0xF4, 3, "...##.##."},
  };
  ScreenModel screen = Blank(80);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    Put(screen, 3, static_cast<int>(i) + 1, kCases[i].code, 14, 1);
  }
  TextPicture picture = Render(screen);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    EXPECT_EQ(
        LineOf(picture, static_cast<int>(i) * 9, 2 * 16 + kCases[i].line, 9, 0xFFFF55, 0x0000AA),
        kCases[i].dots);
  }
}

TEST(TextScreen, FortyColumnCellsAreTwiceAsWide) {
  ScreenModel screen = Blank(40);
  Put(screen, 1, 1, 'A', 15, 0);
  Put(screen, 1, 40, 0xC4, 12, 0);
  TextPicture picture = Render(screen);
  // 'A' row 2 is "...#....": its dot 3 is pixels 6 and 7.
  EXPECT_EQ(LineOf(picture, 0, 2, 18, 0xFFFFFF, 0x000000), "......##..........");
  // Row 7 "#######.": seven dots, fourteen pixels, then the empty eighth
  // and ninth columns.
  EXPECT_EQ(LineOf(picture, 0, 7, 18, 0xFFFFFF, 0x000000), "##############....");
  // The last cell ends at the picture's right edge, its ninth column
  // repeating the eighth.
  EXPECT_EQ(LineOf(picture, 39 * 18, 7, 18, 0xFF5555, 0x000000), "##################");
  EXPECT_EQ(LineOf(picture, 39 * 18, 6, 18, 0xFF5555, 0x000000), "..................");
}

// A whole scan line of the picture: '#' yellow, '.' blue, ' ' black.
std::string TitleLine(const TextPicture& picture, int y) {
  std::string line;
  for (int x = 0; x < kPictureWidth; ++x) {
    const std::uint32_t hex = Hex(picture.At(x, y));
    line += hex == 0xFFFF55 ? '#' : hex == 0x0000AA ? '.' : hex == 0 ? ' ' : '?';
  }
  return line;
}

std::string Dots(int count, char c) {
  return std::string(static_cast<std::size_t>(count), c);
}

TEST(TextScreen, TheTitleBorderStandsAtItsPixelRowsAndColumns) {
  GameWorld world;
  world.face.Type(OrdinaryKey(Key::Escape));
  ShowTitleScreen(world.console);
  TextPicture picture = Render(world.console.Screen());
  // The border is yellow on blue from column 2 (x 9-17) to column 79
  // (x 702-710), row 1 (y 0-15) to row 24 (y 368-383); columns 1 and 80
  // stay black. A double line's strokes are scan lines 5 and 7: the outer
  // one runs from the left corner's dot 2 (x 11) to the right corner's dot
  // 6 (x 708), the inner one from x 14 to x 705 between the corners' inner
  // verticals.
  const std::string outer = Dots(9, ' ') + ".." + Dots(698, '#') + ".." + Dots(9, ' ');
  const std::string inner =
      Dots(9, ' ') + "..##." + Dots(692, '#') + "." + "##" + ".." + Dots(9, ' ');
  const std::string between = Dots(9, ' ') + "..##" + Dots(694, '.') + "##" + ".." + Dots(9, ' ');
  const std::string side = Dots(9, ' ') + "..##.##.." + Dots(684, ' ') + "..##.##.." + Dots(9, ' ');
  const std::string below = Dots(9, ' ') + Dots(702, '.') + Dots(9, ' ');

  for (int y = 0; y < 5; ++y) EXPECT_EQ(TitleLine(picture, y), below) << "y " << y;
  EXPECT_EQ(TitleLine(picture, 5), outer);
  EXPECT_EQ(TitleLine(picture, 6), between);
  EXPECT_EQ(TitleLine(picture, 7), inner);
  const std::string edge_sides =
      Dots(9, ' ') + "..##.##.." + Dots(684, '.') + "..##.##.." + Dots(9, ' ');
  for (int y = 8; y < 16; ++y) EXPECT_EQ(TitleLine(picture, y), edge_sides) << "y " << y;
  // Rows 2-23 between the edges hold the title's texts on black; their
  // sides are the double vertical's dots 2, 3, 5 and 6.
  for (int y = 16; y < 23 * 16; ++y) {
    std::string line = TitleLine(picture, y);
    ASSERT_EQ(line.substr(0, 18) + line.substr(702),
              Dots(9, ' ') + "..##.##.." + "..##.##.." + Dots(9, ' '))
        << "y " << y;
  }
  // A row of the title without text: nothing between the sides.
  for (int y = 4 * 16; y < 5 * 16; ++y) EXPECT_EQ(TitleLine(picture, y), side) << "y " << y;
  // The bottom edge is the top one upside down.
  for (int y = 23 * 16; y < 23 * 16 + 5; ++y) {
    EXPECT_EQ(TitleLine(picture, y), edge_sides) << "y " << y;
  }
  EXPECT_EQ(TitleLine(picture, 23 * 16 + 5), inner);
  EXPECT_EQ(TitleLine(picture, 23 * 16 + 6), between);
  EXPECT_EQ(TitleLine(picture, 23 * 16 + 7), outer);
  for (int y = 23 * 16 + 8; y < 24 * 16; ++y) EXPECT_EQ(TitleLine(picture, y), below) << "y " << y;
  // Row 25 is black.
  for (int y = 24 * 16; y < 400; ++y) EXPECT_EQ(TitleLine(picture, y), Dots(720, ' ')) << "y " << y;
}

TEST(TextScreen, BlinkingCellsShowTheirGlyphsInOnePhaseAndOnlyBackgroundInTheOther) {
  ScreenModel screen = Blank(80);
  Put(screen, 1, 1, 'A', 4 + 16, 1);  // red, blinking, on blue
  Put(screen, 1, 2, 'A', 4, 1);       // the same, steady
  TextPicture shown = Render(screen, BlinkPhases{true, true});
  TextPicture hidden = Render(screen, BlinkPhases{false, true});
  EXPECT_EQ(LineOf(shown, 0, 7, 9, 0xAA0000, 0x0000AA), "#######..");
  EXPECT_EQ(LineOf(hidden, 0, 7, 9, 0xAA0000, 0x0000AA), ".........");
  EXPECT_EQ(LineOf(shown, 9, 7, 9, 0xAA0000, 0x0000AA), "#######..");
  EXPECT_EQ(LineOf(hidden, 9, 7, 9, 0xAA0000, 0x0000AA), "#######..");
}

TEST(TextScreen, TheBlinkersKeepThePcsPace) {
  // 16 frames shown, 16 hidden for cells; 8 and 8 for the cursor; in step.
  struct Case {
    std::int64_t frame;
    bool cells;
    bool cursor;
  };
  const Case kCases[] = {{0, true, true},    {7, true, true},   {8, true, false},
                         {15, true, false},  {16, false, true}, {24, false, false},
                         {31, false, false}, {32, true, true},  {70, true, true},
                         {459, true, false}, {464, false, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    EXPECT_EQ(PhasesAtFrame(c.frame), (BlinkPhases{c.cells, c.cursor}));
  }
}

// The cursor's pixels in a cell: for each of the 16 scan lines, '#' when
// the whole line is the cursor's colour, '.' when it is all background.
std::string CursorLines(const TextPicture& picture, int x0, int y0, int width, std::uint32_t ink,
                        std::uint32_t paper) {
  std::string lines;
  for (int line = 0; line < 16; ++line) {
    std::string dots = LineOf(picture, x0, y0 + line, width, ink, paper);
    lines += dots == std::string(static_cast<std::size_t>(width), '#')   ? '#'
             : dots == std::string(static_cast<std::size_t>(width), '.') ? '.'
                                                                         : '?';
  }
  return lines;
}

TEST(TextScreen, TheCursorCoversTheScanLinesOfItsShapeInTheCellsForeground) {
  struct Case {
    const char* name;
    int columns;
    int start;
    int stop;
    bool shown;
    bool cursor_on;
    bool other_page_active;
    const char* lines;  // scan lines 0-15 of the cursor's cell
  };
  const Case kCases[] = {
      {"lines 2 to 10", 80, 2, 10, true, true, false, "..#########....."},
      {"the underline shape", 80, 6, 7, true, true, false, "......##........"},
      {"the whole cell", 80, 0, 15, true, true, false, "################"},
      {"start below stop shows nothing", 80, 12, 3, true, true, false, "................"},
      {"in its off phase", 80, 2, 10, true, false, false, "................"},
      {"hidden", 80, 2, 10, false, true, false, "................"},
      {"forty columns", 40, 2, 10, true, true, false, "..#########....."},
      {"the active page is not on view", 40, 2, 10, true, true, true, "................"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    screen.SetTextMode(c.columns);
    screen.SetColour(14, 1);
    screen.ClearPage();
    screen.SetCursorShape(c.start, c.stop);
    screen.ShowCursor(c.shown);
    screen.MoveCursor(5, 10);
    if (c.other_page_active) screen.SelectPages(1, 0);
    TextPicture picture = Render(screen, BlinkPhases{true, c.cursor_on});
    const int width = c.columns == 40 ? 18 : 9;
    EXPECT_EQ(CursorLines(picture, 9 * width, 4 * 16, width, 0xFFFF55, 0x0000AA), c.lines);
    // The cells beside it have no cursor.
    EXPECT_EQ(CursorLines(picture, 8 * width, 4 * 16, width, 0xFFFF55, 0x0000AA),
              "................");
    EXPECT_EQ(CursorLines(picture, 10 * width, 4 * 16, width, 0xFFFF55, 0x0000AA),
              "................");
  }
}

}  // namespace
}  // namespace talvorin::testing
