// The seen trace writes down what the player could tell apart and nothing
// else: small screens changed between two waits, and the lines each gives.
#include "tests/flow/seen_trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "faces/memory/memory_face.h"

namespace talvorin::testing {
namespace {

// A second passes before each wait, so each step shows when it came.
using Wait = std::function<void()>;

// An empty `expected` means that no wait in the case may give a step.
struct Case {
  const char* name;
  // Changes the screen of BeforeEachCase, waiting where it likes.
  void (*play)(ScreenModel& screen, MemoryFace& face, SeenTrace& trace, const Wait& wait);
  // The lines after the first step.
  std::vector<std::string> expected;
};

// Googletest finds this by its name and prints the case's name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Forty columns, page 0 on view, "LEVEL ONE" at row 5, column 3 in white
// on blue, the rest white on black, the cursor off.
void BeforeEachCase(ScreenModel& screen) {
  screen.SetTextMode(40);
  // This colour stays set when the case begins, so what a case writes without choosing colours
  // comes out as 71.
  screen.SetColour(7, 1);
  screen.MoveCursor(5, 3);
  screen.WriteText("LEVEL ONE");
  screen.ShowCursor(false);
}

// The zero put before rows below 10 matches the two digits that the trace gives every row.
std::vector<std::string> EveryRowOf80Columns(std::string colours) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kRows; ++row) {
    rows.push_back((row < 10 ? "0" : "") + std::to_string(row) + ",01 |" + std::string(80, ' ') +
                   "| " + colours);
  }
  return rows;
}

const Case kCases[] = {
    {"WritesOutOfViewShowWhenTheirPageComesIntoView",
     [](ScreenModel& screen, MemoryFace&, SeenTrace&, const Wait& wait) {
       // Writing goes to page 1 while page 0 stays on view, so the first wait gives no step. At
       // the second, "LEVEL " matches what was on view, and only "TWO" differs, from column 3 + 6
       // = 9.
       screen.SelectPages(1, 0);
       screen.MoveCursor(5, 3);
       screen.WriteText("LEVEL TWO");
       wait();
       screen.SelectPages(1, 1);
       wait();
     },
     {"at 36002.000000 mode 40 page 1 cursor hidden", "05,09 |TWO| 71*3"}},
    {"ACodeWithTheSameGlyphIsNoChange",
     [](ScreenModel& screen, MemoryFace&, SeenTrace&, const Wait& wait) {
       // The cell at the top left is white on black, so the colour must be set back from blue;
       // otherwise the colour would count as a change and hide what is tested.
       screen.SetColour(7, 0);
       screen.MoveCursor(1, 1);
       // Built with a count, because a plain "\0" literal would give an empty string and write
       // nothing.
       screen.WriteText(std::string(1, '\0'));
       wait();
     },
     {}},
    {"NewColoursAndBlinkAreAChange",
     [](ScreenModel& screen, MemoryFace&, SeenTrace&, const Wait& wait) {
       // The 16 added to the foreground asks for blinking, seen in the token e9: foreground 14,
       // then 8 for the blink plus background 1.
       screen.SetColour(14 + 16, 1);
       screen.MoveCursor(5, 3);
       screen.WriteText("LEVEL");
       wait();
     },
     {"at 36001.000000 mode 40 page 0 cursor hidden", "05,03 |LEVEL| e9*5"}},
    {"TheCursorShowsWithItsShapeOnlyOnThePageOnView",
     [](ScreenModel& screen, MemoryFace&, SeenTrace&, const Wait& wait) {
       screen.ShowCursor(true);
       screen.MoveCursor(7, 4);
       wait();
       // The cursor now belongs to page 1, which is out of view, so it vanishes although it is
       // still switched on.
       screen.SelectPages(1, 0);
       wait();
       screen.SetCursorShape(0, 7);
       screen.SelectPages(0, 0);
       wait();
       // Moved while off: nothing the player sees.
       screen.ShowCursor(false);
       wait();
       screen.MoveCursor(8, 8);
       wait();
     },
     {"at 36001.000000 mode 40 page 0 cursor 7,4 shape 6-7",
      "at 36002.000000 mode 40 page 0 cursor hidden",
      "at 36003.000000 mode 40 page 0 cursor 7,4 shape 0-7",
      "at 36004.000000 mode 40 page 0 cursor hidden"}},
    {"ANewModeShowsEveryRow",
     [](ScreenModel& screen, MemoryFace&, SeenTrace&, const Wait& wait) {
       screen.SetTextMode(80);
       wait();
     },
     [] {
       std::vector<std::string> lines = {"at 36001.000000 mode 80 page 0 cursor hidden"};
       for (std::string& row : EveryRowOf80Columns("71*80")) lines.push_back(row);
       return lines;
     }()},
    {"ARunGoesOnOverThreeUnchangedCellsButNotFour",
     [](ScreenModel& screen, MemoryFace&, SeenTrace&, const Wait& wait) {
       // Columns 4 to 6 lie between the first two letters, three cells that are bridged and keep
       // their "EVE"; columns 8 to 11 are four, so the third letter gets its own line.
       for (int column : {3, 7, 12}) {
         screen.MoveCursor(5, column);
         screen.WriteText("X");
       }
       wait();
     },
     {"at 36001.000000 mode 40 page 0 cursor hidden", "05,03 |XEVEX| 71*5", "05,12 |X| 71"}},
    {"SoundsComeBeforeTheNextStepAndTheEndIsAlwaysAStep",
     [](ScreenModel& screen, MemoryFace& face, SeenTrace& trace, const Wait& wait) {
       // The beep's 4.55 ticks, at about 18.2 a second, are the quarter second by which the step
       // comes later than 36001.
       face.Beep();
       screen.MoveCursor(5, 3);
       screen.WriteText("ROUND");
       wait();
       // No time has passed and nothing has changed since the wait, so the last step is expected
       // to be a header without runs.
       trace.Finish(screen, face);
     },
     {"beep 800 4.55 at 36000.000000", "at 36001.250000 mode 40 page 0 cursor hidden",
      "05,03 |ROUND| 71*5", "last at 36001.250000 mode 40 page 0 cursor hidden"}},
};

class SeenTraceCase : public ::testing::TestWithParam<Case> {};

TEST_P(SeenTraceCase, WritesWhatThePlayerSees) {
  const Case& c = GetParam();
  ScreenModel screen;
  BeforeEachCase(screen);
  MemoryFace face;
  SeenTrace trace;
  // Takes the prepared screen as the view to compare with, so that the case's lines hold only its
  // own changes.
  trace.Show(screen, face);
  const std::size_t first_step = trace.Lines().size();
  // One header and one unbroken run for each row, as there is no view before. It has to stop the
  // test on failure, because the lines are cut at this count below.
  ASSERT_EQ(first_step, 1u + kRows) << "the first step shows every row";
  // The clock moves before the trace looks, so in a case without sounds the second wait is stamped
  // 36002.
  const Wait wait = [&] {
    face.Advance(1);
    trace.Show(screen, face);
  };
  c.play(screen, face, trace, wait);
  const std::vector<std::string> after(trace.Lines().begin() + first_step, trace.Lines().end());
  EXPECT_EQ(after, c.expected);
}

// The names become parts of test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SeenTraceCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.name; });

}  // namespace
}  // namespace talvorin::testing
