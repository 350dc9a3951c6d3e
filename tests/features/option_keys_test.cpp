// The option keys on a play page: F4 and F5 switching their option and its
// label (F4 also one quarter flag of the clock), and F6 redrawing the frame
// in new colours with the flashing switched off; nothing else of the page
// may change but the clock.
#include "features/option_keys/option_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "features/play_page/game_clock.h"
#include "features/play_page/play_screen.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// The half second puts the start in the middle of a second, so advancing by whole seconds stays
// clear of the moment the display turns over.
constexpr double kTenOClock = 10 * 3600.0 + 0.5;
constexpr CellPlace kParked{11, 23};

struct BoardCell {
  int row;
  int column;
};
// Reading order, top row first. The cells lie two rows and two columns apart, and the grid lines
// of the frame fill the gaps between them.
constexpr BoardCell kBoardCells[] = {{9, 18}, {9, 20}, {9, 22}, {11, 18}, {11, 20}, {11, 22}};
// Matched by index with kBoardCells: V goes to (9, 18) and the blank, \xDB, to (11, 22). The two
// must stay the same length and in the same order.
constexpr char kBoard[] = "VLAOT\xDB";

bool IsBoardCell(int row, int column) {
  for (const BoardCell& cell : kBoardCells) {
    if (cell.row == row && cell.column == column) return true;
  }
  return false;
}
// The same five cells that OptionsWorld::Clock reads, wide enough for text such as "00:09".
bool InClockField(int row, int column) {
  return row == 12 && column >= 33 && column <= 37;
}
// Three cells, the width of "OFF". "ON" is followed by a space here, so switching from off to on
// has to wipe the last F.
bool InLabel(int label_row, int row, int column) {
  return row == label_row && column >= 38 && column <= 40;
}

// The frame as nested rings: Border outermost, Wall just inside it, Grid the lines within. None
// covers both the cells outside the frame and the six letter cells, so loops over the frame's
// rectangle can skip the letters.
enum class FramePart { None, Grid, Wall, Border };
// Tested from the outside in, and the order matters: (6, 16) is Border although column 16 belongs
// to the wall further down. (7, 16) is Wall, (8, 17) is Grid and (9, 18), a letter cell, is None.
FramePart PartAt(int row, int column) {
  if (row < 6 || row > 14 || column < 15 || column > 25) return FramePart::None;
  if (row == 6 || row == 14 || column == 15 || column == 25) return FramePart::Border;
  if (row == 7 || row == 13 || column == 16 || column == 24) return FramePart::Wall;
  if (IsBoardCell(row, column)) return FramePart::None;
  return FramePart::Grid;
}

// The routines on the whole game, for tables of them: each takes the
// parts it works on.
void PressF4(Game& game) {
  // The option routines take different parameters. These wrappers give them one signature, so that
  // a table can hold them as plain function pointers.
  SwitchFrameOption(game.options, game.clock, game.frame, game.console);
}
void PressF5(Game& game) {
  SwitchNoiseOption(game.options, game.clock, game.frame, game.console);
}
void ToggleFrame(Game& game) {
  ToggleFrameOption(game.options, game.clock, game.console);
}
void ToggleNoise(Game& game) {
  ToggleNoiseOption(game.options, game.console);
}

// A play page in mid-game with both options as given (their labels drawn by
// the legend as a new game does), the board, the cursor beside the blank in
// the bottom-right cell, and the clock run up to `second`.
struct OptionsWorld : GameWorld {
  explicit OptionsWorld(int frame_option = kOptionOn, int noise_option = kOptionOn, int second = 7)
      : GameWorld(kTenOClock) {
    // The options must be set before the drawing below, because the legend takes the label texts
    // from them and the clock updates decide by them whether to flash.
    game.options.FrameOption = frame_option;
    game.options.NoiseOption = noise_option;
    console.SetTextMode(40);
    console.SelectPages(0, 0);
    DrawPlayScreen(game.frame, game.options, game.records, game.console);
    DrawKeyLegend(game.options, game.console);
    console.SetColour(2, 0);
    // One write for each letter rather than one string for a row, so that the grid lines between
    // the letters stay as drawn.
    for (int k = 0; k < 6; ++k) {
      console.MoveCursor(kBoardCells[k].row, kBoardCells[k].column);
      console.WriteText(std::string(1, kBoard[k]));
    }
    UpdateClock(game.clock, game.options, game.frame, game.console);
    // The first update's flash took its tones' time; the clock is put half a
    // second into the wanted second again.
    face.Advance(kTenOClock + second - face.Now());
    UpdateClock(game.clock, game.options, game.frame, game.console);
    // Drawing the clock may leave another colour and cursor place behind, so both are set again
    // last. ExpectCursorParked relies on this.
    console.SetColour(2, 0);
    console.MoveCursor(kParked.row, kParked.column);
    // Drops the tones of the set-up, so that a test hears just what its own call plays.
    face.ClearSounds();
  }

  const ScreenModel& Screen() const { return console.Screen(); }
  std::string Clock() const { return CellsText(Screen(), 0, 12, 33, 37); }
  // Gives text and colour in one string, such as "OFF 12/0". "ON" shows two spaces before its
  // colour, one from the padded label and one from the separator. The colour is that of the first
  // cell alone.
  std::string Label(int row) const {
    return CellsText(Screen(), 0, row, 38, 40) + " " + ColourAt(Screen(), 0, row, 38);
  }
  // Four digits with quarter 1 first: "1000" means that quarter 1 is marked and the others are
  // not.
  std::string Flags() const {
    std::string flags;
    for (int flag : game.clock.QuarterFlags) flags += std::to_string(flag);
    return flags;
  }
  // Takes the form that Flags returns. The string must hold four digits, since four are read
  // without a check of its length.
  void SetFlags(const std::string& flags) {
    for (std::size_t i = 0; i < 4; ++i) game.clock.QuarterFlags[i] = flags[i] - '0';
  }
  void ExpectCursorParked() const {
    EXPECT_EQ(Screen().CursorRow(), kParked.row);
    EXPECT_EQ(Screen().CursorColumn(), kParked.column);
  }
};

// Every cell of page 0 that differs between the two pages must be one that
// `may_change` allows.
void ExpectOnlyChanged(const Page& before, const Page& after,
                       const std::function<bool(int, int)>& may_change) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= 40; ++column) {
      if (may_change(row, column)) continue;
      // Rows and columns count from 1, and a stored row is kMaxColumns cells long even when the
      // screen shows 40. Using 40 as the row length would compare the wrong cells below row 1.
      const std::size_t index = static_cast<std::size_t>((row - 1) * kMaxColumns + column - 1);
      EXPECT_EQ(before.cells[index], after.cells[index]) << "row " << row << " column " << column;
    }
  }
}

TEST(OptionSwitches, EachPressSwitchesTheOptionAndItsLabelAndNothingElse) {
  struct Press {
    int option;
    const char* label;
    const char* flags;
    const char* clock;
  };
  struct Case {
    const char* name;
    void (*press)(Game&);
    // Pointers to members let one loop check the switched option and its neighbour for both keys.
    int Options::*option;
    int Options::*other_option;
    int label_row;
    int other_label_row;
    const char* tone;
    // Both presses run in one world, so the second starts from what the first left. For F4 the
    // flag of quarter 1 goes 1, 0, 1; F5 leaves it at 1. The clock starts at second 7 and gains
    // two before each press, hence 00:09 and 00:11.
    Press presses[2];
  };
  const Case kCases[] = {
      {"F4",
       PressF4,
       &Options::FrameOption,
       &Options::NoiseOption,
       20,
       22,
       "tone 2000/3",
       {{kOptionOff, "OFF 12/0", "0000", "00:09"}, {kOptionOn, "ON  10/0", "1000", "00:11"}}},
      {"F5",
       PressF5,
       &Options::NoiseOption,
       &Options::FrameOption,
       22,
       20,
       "tone 2000/2",
       {{kOptionOff, "OFF 12/0", "1000", "00:09"}, {kOptionOn, "ON  10/0", "1000", "00:11"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The clock's first update flashed the frame and marked quarter 1.
    OptionsWorld world;
    ASSERT_EQ(world.Flags(), "1000");
    const std::string other_label = world.Label(c.other_label_row);
    for (int i = 0; i < 2; ++i) {
      const Press& expected = c.presses[i];
      SCOPED_TRACE("press " + std::to_string(i + 1));
      // Time passes without a clock update, so the field on the page is out of date until the
      // press itself redraws it.
      world.face.Advance(2);
      // Typed before the press, so that the flush has something to drop. Without these keys the
      // check for none waiting would prove nothing.
      world.face.TypeAll({OrdinaryKey('a'), ExtendedKey(Scan::F4)});
      const Page before = world.Screen().PageAt(0);
      world.face.ClearSounds();

      c.press(world.game);

      EXPECT_EQ(world.game.options.*c.option, expected.option);
      EXPECT_EQ(world.game.options.*c.other_option, kOptionOn);
      EXPECT_EQ(world.Label(c.label_row), expected.label);
      // Label looks at the colour of column 38 alone, so the other two cells are compared with it
      // here.
      for (int column = 39; column <= 40; ++column) {
        EXPECT_EQ(ColourAt(world.Screen(), 0, c.label_row, column),
                  ColourAt(world.Screen(), 0, c.label_row, 38));
      }
      EXPECT_EQ(world.Label(c.other_label_row), other_label);
      EXPECT_EQ(world.Flags(), expected.flags);
      EXPECT_EQ(world.Clock(), expected.clock) << "the clock is brought up to date";
      EXPECT_EQ(SoundsHeard(world.face), std::vector<std::string>{c.tone});
      EXPECT_EQ(world.face.KeysWaiting(), 0) << "keys typed ahead are flushed";
      world.ExpectCursorParked();
      ExpectOnlyChanged(before, world.Screen().PageAt(0), [&](int row, int column) {
        return InLabel(c.label_row, row, column) || InClockField(row, column);
      });
    }
  }
}

TEST(OptionToggles, LeaveTheCursorAloneAndFlushTheKeyboard) {
  struct Case {
    const char* name;
    void (*toggle)(Game&);
    int label_row;
    const char* flags;
  };
  // The toggles are the quiet inner step of F4 and F5: they change option and label and flush the
  // keyboard, but play no tone. Only the frame toggle touches a flag, turning "1000" into "0000"
  // at second 7.
  const Case kCases[] = {
      {"ToggleFrameOption leaves the cursor alone", ToggleFrame, 20, "0000"},
      {"ToggleNoiseOption leaves the cursor alone", ToggleNoise, 22, "1000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OptionsWorld world;
    world.face.TypeAll({OrdinaryKey('a'), OrdinaryKey('b')});
    const Page before = world.Screen().PageAt(0);

    c.toggle(world.game);

    EXPECT_EQ(world.Label(c.label_row), "OFF 12/0");
    EXPECT_EQ(world.Flags(), c.flags);
    EXPECT_EQ(world.face.KeysWaiting(), 0);
    EXPECT_EQ(SoundsHeard(world.face), std::vector<std::string>{});
    world.ExpectCursorParked();
    // The clock field is left out of the allowed cells, unlike in the test of the full key
    // presses.
    ExpectOnlyChanged(before, world.Screen().PageAt(0),
                      [&](int row, int column) { return InLabel(c.label_row, row, column); });
  }
}

// Seconds 0 to 14 belong to quarter 1, 15 to 29 to quarter 2, 30 to 44 to quarter 3 and 45 to 58
// to quarter 4; second 59 belongs to none, so no flag is inverted there.
TEST(SwitchFrameOption, InvertsTheFlagOfTheCurrentQuarter) {
  struct Case {
    const char* name;
    int option_before;
    int second;
    const char* flags_before;
    const char* flags_after;
    std::vector<std::string> sounds;
  };
  const std::vector<std::string> kTone = {"tone 2000/3"};
  const std::vector<std::string> kToneAndFlash = {"tone 2000/3", "tone 300/4", "tone 600/1"};
  // At second 50, "1011" becomes "1010", as only the fourth flag is inverted. Switching on at
  // second 30 with "0110" first clears the third flag; the clock then finds the quarter not yet
  // flashed, flashes after the key's tone and marks it again, while the second flag ends cleared,
  // giving "0010".
  const Case kCases[] = {
      {"off in quarter 1 clears its flag", kOptionOn, 7, "1000", "0000", kTone},
      {"off at second 14, the end of quarter 1", kOptionOn, 14, "1000", "0000", kTone},
      {"off at second 15, quarter 2", kOptionOn, 15, "0100", "0000", kTone},
      {"off at second 45, quarter 4", kOptionOn, 45, "0001", "0000", kTone},
      {"off leaves the other quarters alone", kOptionOn, 50, "1011", "1010", kTone},
      {"off at second 59 changes no flag", kOptionOn, 59, "0001", "0001", kTone},
      {"on in a quarter not flashed yet keeps it dark", kOptionOff, 30, "0000", "0010", kTone},
      {"on in a quarter that has flashed flashes at once", kOptionOff, 30, "0110", "0010",
       kToneAndFlash},
      {"on at second 58, quarter 4, flashed", kOptionOff, 58, "0001", "0001", kToneAndFlash},
      {"on at second 59 changes no flag and does not flash", kOptionOff, 59, "1111", "1111", kTone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OptionsWorld world(c.option_before, kOptionOn, c.second);
    // Set after the world is built, because the clock updates in its constructor mark flags of
    // their own.
    world.SetFlags(c.flags_before);

    SwitchFrameOption(world.game.options, world.game.clock, world.game.frame, world.game.console);

    // Switching is a bitwise NOT, so kOptionOn and kOptionOff must be each other's complement. A
    // logical NOT would not do for values other than 0 and 1.
    EXPECT_EQ(world.game.options.FrameOption, ~c.option_before);
    EXPECT_EQ(world.Flags(), c.flags_after);
    EXPECT_EQ(SoundsHeard(world.face), c.sounds);
    world.ExpectCursorParked();
  }
}

TEST(ChangeFrameColours, RedrawsTheWholeFrameAndLeavesTheFlashingOff) {
  struct Case {
    const char* name;
    int option_before;
    const char* flags_before;
    const char* flags_after;
    std::vector<std::string> sounds;
    int keys_left;
  };
  // In the second case quarter 1 is unmarked, so bringing the clock up to date flashes and turns
  // "0001" into "1000"; switching off then inverts that to "0000". With flashing already off
  // nothing is toggled, so the flag stays and both typed keys survive.
  const Case kCases[] = {
      {"flashing on: switched off, the quarter flag inverted, keys flushed",
       kOptionOn,
       "1000",
       "0000",
       {"tone 2000/3"},
       0},
      {"flashing on in a quarter not flashed yet: the clock flashes first",
       kOptionOn,
       "0001",
       "0000",
       {"tone 300/4", "tone 600/1", "tone 2000/3"},
       0},
      {"flashing off: only the frame, no flush", kOptionOff, "1000", "1000", {"tone 2000/3"}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OptionsWorld world(c.option_before);
    world.SetFlags(c.flags_before);
    TextConsole& console = world.console;
    // Keeps the characters of the frame as first drawn. They are the measure for the redraw, since
    // the cells are about to be overwritten.
    const Page drawn = world.Screen().PageAt(0);
    // Every cell of the frame is overwritten, so that the redraw must put
    // all of them back.
    console.SetColour(7, 0);
    for (int row = 6; row <= 14; ++row) {
      for (int column = 15; column <= 25; ++column) {
        // Letter cells are skipped: F6 does not redraw the board, so an x there would stay.
        if (PartAt(row, column) == FramePart::None) continue;
        console.MoveCursor(row, column);
        console.WriteText("x");
      }
    }
    console.SetColour(2, 0);
    console.MoveCursor(kParked.row, kParked.column);
    // Taken after the overwriting, unlike `drawn`, and used for the cells outside the frame, which
    // must come through the call unchanged.
    const Page before = world.Screen().PageAt(0);
    world.face.Advance(2);
    world.face.TypeAll({OrdinaryKey('a'), ExtendedKey(Scan::F6)});
    world.face.ClearSounds();

    ChangeFrameColours(world.game.options, world.game.clock, world.game.frame, world.game.console);

    EXPECT_EQ(world.game.options.FrameOption, kOptionOff);
    EXPECT_EQ(world.Label(20), "OFF 12/0");
    EXPECT_EQ(world.Label(22), "ON  10/0");
    EXPECT_EQ(world.Flags(), c.flags_after);
    EXPECT_EQ(SoundsHeard(world.face), c.sounds);
    EXPECT_EQ(world.face.KeysWaiting(), c.keys_left);
    EXPECT_EQ(world.Clock(), "00:09");
    world.ExpectCursorParked();
    // The frame is the last thing drawn: the label comes before it.
    EXPECT_EQ(world.Screen().Foreground(), world.game.frame.BorderColour);

    const ScreenModel& screen = world.Screen();
    for (int row = 6; row <= 14; ++row) {
      for (int column = 15; column <= 25; ++column) {
        const FramePart part = PartAt(row, column);
        if (part == FramePart::None) continue;
        // The new colours are not known beforehand, so the expected ones are read from the frame's
        // state after the call. This checks that the screen and the stored colours agree.
        const int colour = part == FramePart::Grid   ? world.game.frame.GridColour
                           : part == FramePart::Wall ? world.game.frame.WallColour
                                                     : world.game.frame.BorderColour;
        const std::size_t index = static_cast<std::size_t>((row - 1) * kMaxColumns + column - 1);
        EXPECT_EQ(screen.PageAt(0).cells[index].code, drawn.cells[index].code)
            << "row " << row << " column " << column;
        EXPECT_EQ(ColourAt(screen, 0, row, column), std::to_string(colour) + "/0")
            << "row " << row << " column " << column;
      }
    }
    // Boxes, counts, clock aside, legend and board are left as they were.
    ExpectOnlyChanged(before, screen.PageAt(0), [](int row, int column) {
      return PartAt(row, column) != FramePart::None || InClockField(row, column) ||
             InLabel(20, row, column);
    });
  }
}

TEST(ChangeFrameColours, KeptColoursOfAPlayAgainKeepWallAndBorderOnce) {
  // A game after "play again" with flashing on: F6 turns the flashing off
  // before it draws, so the wall and border keep the remembered colours and
  // the keeping ends; only the grid gets a new colour.
  OptionsWorld world(kOptionOn);
  // Set by hand after the world has drawn its page, so that the redraw under test is the one that
  // meets the kept colours.
  world.game.frame.KeepFrameColours = 1;
  world.game.frame.WallColour = 5;
  world.game.frame.BorderColour = 9;

  ChangeFrameColours(world.game.options, world.game.clock, world.game.frame, world.game.console);

  EXPECT_EQ(world.game.frame.KeepFrameColours, 0);
  EXPECT_EQ(world.game.frame.WallColour, 5);
  EXPECT_EQ(world.game.frame.BorderColour, 9);
  // One corner cell stands for each part: (7, 16) for the wall, (6, 15) for the border and (8, 17)
  // for the grid. The grid's colour is compared with the stored one because no fixed value is
  // expected.
  EXPECT_EQ(ColourAt(world.Screen(), 0, 7, 16), "5/0");
  EXPECT_EQ(ColourAt(world.Screen(), 0, 6, 15), "9/0");
  EXPECT_EQ(ColourAt(world.Screen(), 0, 8, 17), std::to_string(world.game.frame.GridColour) + "/0");
}

}  // namespace
}  // namespace talvorin::testing
