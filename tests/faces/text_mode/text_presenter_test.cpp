// The presenter and the blinkers' timing, from the PC display's facts: a
// cell is 9 x 16 pixels (18 x 16 in 40 columns) of the 720 x 400 picture;
// the display draws 70 frames a second; blinking cells keep their glyphs
// 16 frames and lose them 16, the cursor is on 8 frames and off 8, both in
// step from frame 0.
#include "faces/text_mode/text_presenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "faces/pc_font/pc_font.h"
#include "faces/text_mode/blink_timing.h"
#include "faces/text_mode/text_screen.h"

namespace talvorin::testing {
namespace {

// The table is rasterised on the first call and kept to the end of the run. The presenters and
// PictureIsFresh all draw from this one table, so a pixel that differs between them comes from the
// drawing and not from the glyphs.
const GlyphTable& Font() {
  static const GlyphTable glyphs = RasterisePcFont();
  return glyphs;
}

// A moment in the middle of display frame `frame`, which lasts from
// frame / 70 s to (frame + 1) / 70 s.
BlinkTime InFrame(std::int64_t frame) {
  // The half frame keeps the moment clear of the frame's edges, where rounding to whole
  // nanoseconds could land it in the neighbouring frame. Frame 15 becomes 221.43 ms and frame 16
  // becomes 235.71 ms, one on each side of the edge at 228.57 ms.
  return BlinkTime{std::llround((static_cast<double>(frame) + 0.5) * 1e9 / 70)};
}

BlinkTime Milliseconds(double milliseconds) {
  return BlinkTime{std::llround(milliseconds * 1e6)};
}

// The picture's rectangle of the cell at (row, column), counting from 1.
Area CellAt(int row, int column, int columns = 80) {
  // Any column count but 40 gets the 9-pixel cell. CellAt(5, 10) is {81, 64, 9, 16}, and in 40
  // columns it is {162, 64, 18, 16}.
  const int width = columns == 40 ? 18 : 9;
  return Area{(column - 1) * width, (row - 1) * 16, width, 16};
}

constexpr Area kWholePicture{0, 0, 720, 400};

// Comparing these strings compares the rectangles in order as well as in value, and a failure
// prints both lists readably. An empty list gives "none", so a failure message never shows a
// blank.
std::string Describe(const std::vector<Area>& areas) {
  std::string text;
  for (const Area& a : areas) {
    text += "{" + std::to_string(a.left) + ", " + std::to_string(a.top) + ", " +
            std::to_string(a.width) + ", " + std::to_string(a.height) + "} ";
  }
  return text.empty() ? "none" : text;
}

// The cursor is hidden so that it adds no rectangle and no blink edge of its own to what a test
// expects.
ScreenModel Blank(int columns) {
  ScreenModel screen;
  screen.SetTextMode(columns);
  screen.ShowCursor(false);
  return screen;
}

// Leaves the screen's colours and cursor position changed, so a case that expects the cursor at a
// given cell has to move it there after the last Put. Callers add 16 to the foreground for a
// blinking cell: 4 + 16 is blinking red.
void Put(ScreenModel& screen, int row, int column, const std::string& text, int foreground = 7,
         int background = 0) {
  screen.SetColour(foreground, background);
  screen.MoveCursor(row, column);
  screen.WriteText(text);
}

// The cursor shown at (5, 10) over scan lines 2 to 10.
ScreenModel WithCursor(int columns) {
  ScreenModel screen;
  screen.SetTextMode(columns);
  // The shape is set explicitly so that the cursor has scan lines to show; a range without any
  // would never change the picture.
  screen.SetCursorShape(2, 10);
  screen.ShowCursor(true);
  screen.MoveCursor(5, 10);
  return screen;
}

// Whether the presenter's picture is the whole page drawn afresh.
bool PictureIsFresh(const TextPresenter& presenter, const ScreenModel& screen, BlinkTime now) {
  TextPicture fresh;
  RenderTextScreen(screen, Font(), PhasesAt(now), fresh);
  // Compares every pixel, not just the reported rectangles, so a cell that the presenter failed to
  // redraw shows up even when its list of areas looks right.
  return presenter.Picture().pixels == fresh.pixels;
}

// Frames 16, 100 and 7000 lie in other blink phases than frame 0, yet nothing is due, because no
// blinker is on view.
TEST(TextPresenter, TheFirstFrameIsTheWholePictureAndAnUnchangedScreenGivesNothing) {
  TextPresenter presenter(Font());
  ScreenModel screen = Blank(80);
  Put(screen, 1, 1, "TALVORIN", 14, 1);
  EXPECT_EQ(presenter.Update(screen, InFrame(0)), std::vector<Area>{kWholePicture});
  EXPECT_TRUE(PictureIsFresh(presenter, screen, InFrame(0)));
  for (std::int64_t frame : {0, 1, 16, 100, 7000}) {
    EXPECT_EQ(Describe(presenter.Update(screen, InFrame(frame))), "none") << "frame " << frame;
  }
  // The same model with the same contents as a copy: nothing either.
  const ScreenModel copy = screen;
  // The copy is another object at another address, so this holds only if the presenter compares
  // contents and not the identity of the model.
  EXPECT_EQ(Describe(presenter.Update(copy, InFrame(7001))), "none");
  // Nothing on the screen has changed since the last update, so the whole picture that follows is
  // due to this call alone.
  presenter.Invalidate();
  EXPECT_EQ(presenter.Update(copy, InFrame(7002)), std::vector<Area>{kWholePicture});
}

// Each case draws a screen, changes it and draws again one frame later. Frames 0, 1 and 2 share
// the same blink phases, so a rectangle can come only from the change itself.
TEST(TextPresenter, AChangeGivesTheRectanglesOfTheCellsThatChangedAndDrawsThemAlone) {
  struct Case {
    const char* name;
    std::function<ScreenModel()> before;
    std::function<void(ScreenModel&)> change;
    // In the order the presenter gives them: by row, then by column within a row.
    std::vector<Area> changed;
  };
  const Case kCases[] = {
      {"one cell",
       [] { return Blank(80); },
       [](ScreenModel& s) { Put(s, 5, 10, "X"); },
       {CellAt(5, 10)}},
      {"one cell in 40 columns",
       [] { return Blank(40); },
       [](ScreenModel& s) { Put(s, 5, 10, "X"); },
       {CellAt(5, 10, 40)}},
      {"the last cell of 40 columns",
       [] { return Blank(40); },
       [](ScreenModel& s) { Put(s, 25, 40, "X"); },
       {Area{702, 384, 18, 16}}},
      {"only a cell's colour",
       [] { return Blank(80); },
       [](ScreenModel& s) { Put(s, 1, 1, " ", 7, 4); },
       {CellAt(1, 1)}},
      {"three neighbours in a row",
       [] { return Blank(80); },
       [](ScreenModel& s) { Put(s, 2, 3, "ABC"); },
       {Area{18, 16, 27, 16}}},
      {"two cells apart in a row",
       [] { return Blank(80); },
       [](ScreenModel& s) {
         // The 36 unchanged cells between these two stay out of the result, which has one
         // rectangle for each changed cell.
         Put(s, 2, 3, "A");
         Put(s, 2, 40, "B");
       },
       {CellAt(2, 3), CellAt(2, 40)}},
      {"two by two cells",
       [] { return Blank(80); },
       [](ScreenModel& s) {
         // The changed runs of the two rows cover the same columns, so they join into one
         // rectangle: column 3 starts at 18, row 3 at 32, and two cells by two rows are 18 x 32
         // pixels.
         Put(s, 3, 3, "AB");
         Put(s, 4, 3, "CD");
       },
       {Area{18, 32, 18, 32}}},
      {"many runs in one row",
       [] { return Blank(80); },
       [](ScreenModel& s) {
         // Six separate runs come back as one rectangle from the first changed cell to the last,
         // taking in the unchanged cells between: columns 1 to 11 are 11 x 9 = 99 pixels.
         for (int column : {1, 3, 5, 7, 9, 11}) Put(s, 2, column, "#");
       },
       {Area{0, 16, 99, 16}}},
      {"the same text again",
       [] {
         ScreenModel s = Blank(80);
         // The change writes this same cell again with the same colours. What counts is the
         // resulting contents, not that a write took place.
         Put(s, 5, 10, "X");
         return s;
       },
       [](ScreenModel& s) { Put(s, 5, 10, "X"); },
       {}},
      {"a page not on view",
       [] { return Blank(40); },
       [](ScreenModel& s) {
         // The first argument is the page that is written to, the second the page on view. The
         // text goes to page 1 while page 0 stays visible.
         s.SelectPages(1, 0);
         Put(s, 5, 10, "X");
       },
       {}},
      {"the text mode",
       [] { return Blank(80); },
       [](ScreenModel& s) { s.SetTextMode(40); },
       {kWholePicture}},
      {"the page on view",
       [] { return Blank(40); },
       [](ScreenModel& s) { s.SelectPages(0, 1); },
       {kWholePicture}},
      {"the cursor moved",
       [] { return WithCursor(80); },
       [](ScreenModel& s) { s.MoveCursor(7, 20); },
       {CellAt(5, 10), CellAt(7, 20)}},
      {"the cursor hidden",
       [] { return WithCursor(80); },
       [](ScreenModel& s) { s.ShowCursor(false); },
       {CellAt(5, 10)}},
      {"the cursor's shape",
       [] { return WithCursor(40); },
       [](ScreenModel& s) { s.SetCursorShape(0, 15); },
       {CellAt(5, 10, 40)}},
      {"the cursor moved while hidden",
       [] { return Blank(80); },
       [](ScreenModel& s) { s.MoveCursor(7, 20); },
       {}},
      {"the cursor's page made active elsewhere",
       [] { return WithCursor(40); },
       [](ScreenModel& s) { s.SelectPages(1, 0); },
       {CellAt(5, 10, 40)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextPresenter presenter(Font());
    ScreenModel screen = c.before();
    // Uses up the whole picture that a new presenter gives first; without it every case would get
    // that instead of its own rectangles.
    presenter.Update(screen, InFrame(0));
    c.change(screen);
    EXPECT_EQ(Describe(presenter.Update(screen, InFrame(1))), Describe(c.changed));
    EXPECT_TRUE(PictureIsFresh(presenter, screen, InFrame(1)));
    // Update takes the screen it was given as the new state to compare with, so the same change is
    // not reported a second time.
    EXPECT_EQ(Describe(presenter.Update(screen, InFrame(2))), "none") << "once only";
  }
}

// The screen stays the same in each case and only the time moves on, so every rectangle comes from
// a blinker whose phase differs between the two frames.
TEST(TextPresenter, BlinkersChangeTheirCellsAtTheirPhaseEdgesOnlyWhileOnView) {
  // A red 'A' blinking on blue at (3, 4), and the cursor at (5, 10).
  auto blinking = [](int columns) {
    ScreenModel s = Blank(columns);
    Put(s, 3, 4, "A", 4 + 16, 1);
    return s;
  };
  struct Case {
    const char* name;
    std::function<ScreenModel()> screen;
    // Two moments are compared, not the edges passed between them. From frame 3 to 35 a cell loses
    // its glyph and gets it back, and the result is still empty because both frames show it.
    std::int64_t from;
    std::int64_t to;
    std::vector<Area> changed;
  };
  const Case kCases[] = {
      {"a blinking cell within its shown phase", [&] { return blinking(80); }, 0, 15, {}},
      {"a blinking cell losing its glyph", [&] { return blinking(80); }, 15, 16, {CellAt(3, 4)}},
      {"a blinking cell within its hidden phase", [&] { return blinking(80); }, 16, 31, {}},
      {"a blinking cell getting its glyph back",
       [&] { return blinking(80); },
       31,
       32,
       {CellAt(3, 4)}},
      {"a blinking cell a whole period on", [&] { return blinking(80); }, 3, 35, {}},
      {"a blinking cell in 40 columns", [&] { return blinking(40); }, 10, 20, {CellAt(3, 4, 40)}},
      {"a blinking cell at the cursor's edge alone", [&] { return blinking(80); }, 7, 8, {}},
      {"a blinking cell on a page not on view",
       [] {
         ScreenModel s = Blank(40);
         // Must come before Put, so that the blinking cell lands on page 1 while page 0 is on
         // view.
         s.SelectPages(1, 0);
         Put(s, 3, 4, "A", 4 + 16, 1);
         return s;
       },
       15,
       16,
       {}},
      {"a blinking space",
       [] {
         ScreenModel s = Blank(80);
         // A space has no foreground pixels, so hiding its glyph leaves the cell as it was.
         Put(s, 3, 4, " ", 4 + 16, 1);
         return s;
       },
       15,
       16,
       {}},
      {"a blinking glyph in its background's colour",
       [] {
         ScreenModel s = Blank(80);
         // Foreground and background are both colour 1, so the cell looks the same with its glyph
         // or without it.
         Put(s, 3, 4, "A", 1 + 16, 1);
         return s;
       },
       15,
       16,
       {}},
      {"the cursor going off", [] { return WithCursor(80); }, 7, 8, {CellAt(5, 10)}},
      {"the cursor within its off phase", [] { return WithCursor(80); }, 8, 15, {}},
      {"the cursor coming on", [] { return WithCursor(80); }, 15, 16, {CellAt(5, 10)}},
      {"the cursor within its on phase", [] { return WithCursor(80); }, 16, 23, {}},
      {"the cursor hidden",
       [] {
         ScreenModel s = WithCursor(80);
         s.ShowCursor(false);
         return s;
       },
       7,
       8,
       {}},
      {"the cursor on a page not on view",
       [] {
         ScreenModel s = WithCursor(40);
         // The cursor belongs to the page being written to. With page 2 active and page 0 on view
         // it is not visible, so its edge at frame 8 changes nothing.
         s.SelectPages(2, 0);
         return s;
       },
       7,
       8,
       {}},
      {"the cursor with no scan lines",
       [] {
         ScreenModel s = WithCursor(80);
         // The first line lies below the last, which leaves no scan line to draw. The cursor is
         // switched on but never visible.
         s.SetCursorShape(12, 3);
         return s;
       },
       7,
       8,
       {}},
      {"a blinking space at the cursor's edge",
       [] {
         ScreenModel s = WithCursor(80);
         Put(s, 3, 4, " ", 4 + 16, 1);
         // Put has moved the cursor to the blinking space. At frame 16 the cells' edge and the
         // cursor's coincide, and only the cursor's cell may be reported, so it has to stand
         // elsewhere.
         s.MoveCursor(5, 10);
         return s;
       },
       15,
       16,
       {CellAt(5, 10)}},
      {"the cursor on a blinking cell",
       [&] {
         ScreenModel s = blinking(80);
         s.SetCursorShape(2, 10);
         s.ShowCursor(true);
         // Both blinkers change at frame 16 in the same cell, which must appear once and not
         // twice.
         s.MoveCursor(3, 4);
         return s;
       },
       15,
       16,
       {CellAt(3, 4)}},
      {"blinking cells before and after the cursor",
       [&] {
         ScreenModel s = blinking(80);
         Put(s, 5, 20, "B", 2 + 16, 0);
         Put(s, 9, 1, "C", 3 + 16, 0);
         s.SetCursorShape(2, 10);
         s.ShowCursor(true);
         // The cursor's cell has to be sorted in among the blinking ones: after (3, 4), but before
         // (5, 20) in its own row.
         s.MoveCursor(5, 10);
         return s;
       },
       15,
       16,
       {CellAt(3, 4), CellAt(5, 10), CellAt(5, 20), CellAt(9, 1)}},
      {"blinking cells at the cursor's edge alone",
       [&] {
         // Frame 8 is an edge for the cursor alone, as the cells keep their glyphs until frame 16.
         // Neither blinking cell may be reported.
         ScreenModel s = blinking(80);
         Put(s, 5, 20, "B", 2 + 16, 0);
         s.SetCursorShape(2, 10);
         s.ShowCursor(true);
         s.MoveCursor(5, 10);
         return s;
       },
       7,
       8,
       {CellAt(5, 10)}},
      {"a blinking cell and the cursor together",
       [&] {
         ScreenModel s = blinking(80);
         s.SetCursorShape(2, 10);
         s.ShowCursor(true);
         s.MoveCursor(5, 10);
         return s;
       },
       15,
       16,
       {CellAt(3, 4), CellAt(5, 10)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextPresenter presenter(Font());
    const ScreenModel screen = c.screen();
    presenter.Update(screen, InFrame(c.from));
    EXPECT_EQ(Describe(presenter.Update(screen, InFrame(c.to))), Describe(c.changed));
    EXPECT_TRUE(PictureIsFresh(presenter, screen, InFrame(c.to)));
  }
}

TEST(TextPresenter, TheNextChangeIsTheNextEdgeOfABlinkerOnViewAndNoneWithoutOne) {
  struct Case {
    const char* name;
    std::function<ScreenModel()> screen;
    std::int64_t frame;
    // The frame whose start is the next change; none for -1.
    std::int64_t next;
  };
  auto blinking = [] {
    ScreenModel s = Blank(80);
    Put(s, 3, 4, "A", 4 + 16, 1);
    return s;
  };
  // The cursor is left wherever Put put it, since these cases look at times and not at rectangles.
  auto both = [&] {
    ScreenModel s = blinking();
    s.SetCursorShape(2, 10);
    s.ShowCursor(true);
    return s;
  };
  // With both blinkers the earlier edge counts: from frame 3 that is the cursor's at 8, and from
  // frame 9 it is frame 16, where both change. A moment just past an edge looks ahead to the
  // following one, as from 16 to 32.
  const Case kCases[] = {
      {"nothing blinks", [] { return Blank(80); }, 3, -1},
      {"a blinking cell, shown", blinking, 0, 16},
      {"a blinking cell, hidden", blinking, 20, 32},
      {"a blinking cell, just hidden", blinking, 16, 32},
      {"the cursor, on", [] { return WithCursor(80); }, 3, 8},
      {"the cursor, just off", [] { return WithCursor(80); }, 8, 16},
      {"the cursor, about to come on", [] { return WithCursor(80); }, 15, 16},
      {"both, before the cursor's edge", both, 3, 8},
      {"both, before the cells' edge", both, 9, 16},
      {"a blinking cell and the cursor hidden",
       [&] {
         ScreenModel s = blinking();
         s.ShowCursor(false);
         return s;
       },
       3, 16},
      {"a blinking cell on a page not on view",
       [] {
         ScreenModel s = Blank(40);
         s.SelectPages(1, 0);
         Put(s, 3, 4, "A", 4 + 16, 1);
         return s;
       },
       3, -1},
      {"a blinking space",
       [] {
         ScreenModel s = Blank(80);
         Put(s, 3, 4, "   ", 4 + 16, 1);
         return s;
       },
       3, -1},
      {"the cursor with no scan lines",
       [] {
         ScreenModel s = WithCursor(80);
         s.SetCursorShape(12, 3);
         return s;
       },
       3, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextPresenter presenter(Font());
    const ScreenModel screen = c.screen();
    // NextChange takes no arguments and answers for the screen and time of the latest Update, so
    // this call has to come first.
    presenter.Update(screen, InFrame(c.frame));
    const std::optional<BlinkTime> next = presenter.NextChange();
    if (c.next < 0) {
      EXPECT_FALSE(next.has_value());
      continue;
    }
    // Ends the whole test when there is no value, before the lines below dereference it.
    ASSERT_TRUE(next.has_value());
    // Frame n starts at n / 70 s.
    EXPECT_NEAR(static_cast<double>(next->count()), static_cast<double>(c.next) * 1e9 / 70, 1.0);
    // The picture changes then, and not a nanosecond before.
    EXPECT_EQ(Describe(presenter.Update(screen, *next - BlinkTime{1})), "none");
    // The update a nanosecond earlier found nothing, so this one still sees the change. The
    // tolerance above would accept a time slightly too early; together these two updates pin the
    // exact nanosecond.
    EXPECT_NE(Describe(presenter.Update(screen, *next)), "none");
  }
}

TEST(BlinkTiming, ThePhasesFollowTheDisplaysFramesAtSeventyAFrameSecond) {
  // 8 frames last 114.29 ms, 16 frames 228.57 ms, 24 frames 342.86 ms and
  // 32 frames 457.14 ms.
  struct Case {
    double milliseconds;
    bool cells;
    bool cursor;
  };
  // The times come in pairs of whole milliseconds around each edge: 114 and 115 around 114.29, 228
  // and 229 around 228.57, and so on. At 458 ms the 32-frame period has begun again with both
  // shown.
  const Case kCases[] = {{0, true, true},     {114, true, true},   {115, true, false},
                         {228, true, false},  {229, false, true},  {342, false, true},
                         {343, false, false}, {457, false, false}, {458, true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.milliseconds) + " ms");
    EXPECT_EQ(PhasesAt(Milliseconds(c.milliseconds)), (BlinkPhases{c.cells, c.cursor}));
  }
}

// Asks the timing function directly, without a screen, so the flags alone say which blinkers
// count.
TEST(BlinkTiming, TheNextPhaseChangeComesOnlyForABlinkerOnView) {
  struct Case {
    double milliseconds;
    BlinkersOnView on_view;
    double next_milliseconds;  // negative for none
  };
  // The length of one cursor phase, 114.29 ms. The cursor changes at every multiple of it, the
  // blinking cells at every second one.
  const double eight = 8 * 1000.0 / 70;
  // At 120 ms the cursor's first edge has passed, so the cells and the cursor both wait for 228.57
  // ms. At 230 ms that one is past too, and the cells' next is at 457.14 ms. Without a blinker
  // there is no next change, however late the time.
  const Case kCases[] = {
      {0, {false, false}, -1},         {0, {true, false}, 2 * eight},
      {0, {false, true}, eight},       {0, {true, true}, eight},
      {120, {true, false}, 2 * eight}, {230, {true, false}, 4 * eight},
      {120, {false, true}, 2 * eight}, {1e6, {false, false}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.milliseconds) + " ms");
    const std::optional<BlinkTime> next = NextPhaseChange(Milliseconds(c.milliseconds), c.on_view);
    if (c.next_milliseconds < 0) {
      EXPECT_FALSE(next.has_value());
    } else {
      ASSERT_TRUE(next.has_value());
      // The tolerance is one nanosecond, as the edges do not fall on whole nanoseconds.
      EXPECT_NEAR(static_cast<double>(next->count()) / 1e6, c.next_milliseconds, 1e-6);
    }
  }
}

}  // namespace
}  // namespace talvorin::testing
