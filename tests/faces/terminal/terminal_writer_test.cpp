// Tests of the terminal writer: what a terminal shows after the writer's
// bytes, read back by a small xterm-style terminal of the test's own, is
// every frame it was given, through random changes of characters, colours,
// attributes and line drawing; and the bytes themselves are the least an
// update needs: a cursor address for each run of changed cells, one SGR for
// each change of look, nothing when nothing changed, the line-drawing set
// switched only around the cells that use it, and the bottom-right cell of
// a terminal that would scroll for it written with its margins off, or not
// at all.
#include "faces/terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace talvorin {
namespace {

constexpr char kEsc = '\033';

// Starts from a std::string because adding a char to a literal would move a pointer instead of
// joining text. Empty parameters give a bare reset, which a terminal reads as parameter 0.
std::string Sgr(const std::string& parameters) {
  return std::string(1, kEsc) + "[" + parameters + "m";
}

// Takes row and column counted from 1, as the sequence itself does. Frame indexes count from 0, so
// the cell at 3 * kColumns + 4 is addressed by Cup(4, 5).
std::string Cup(int row, int column) {
  return std::string(1, kEsc) + "[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The strings of an xterm-style terminal with 256 colours, as terminfo
// gives them for tmux: sgr0 also ends the line-drawing set (shift in).
TerminalStrings XtermStrings() {
  TerminalStrings strings;
  // The writer asks for places counted from 0, and the shift to 1 is made here alone.
  strings.move = [](int row, int column) { return Cup(row + 1, column + 1); };
  // Builds the function for one side of the look. As a foreground, 3 gives 33, 12 gives 94 and 227
  // gives 38;5;227; the background runs the same way from 40 and 100.
  auto colour = [](int base, int bright) {
    return [base, bright](int n) {
      if (n < 8) return Sgr(std::to_string(base + n));
      if (n < 16) return Sgr(std::to_string(bright + n - 8));
      return Sgr(std::to_string(base + 8) + ";5;" + std::to_string(n));
    };
  };
  strings.foreground = colour(30, 90);
  strings.background = colour(40, 100);
  strings.plain = Sgr("") + "\x0f";
  strings.bold = Sgr("1");
  strings.blink = Sgr("5");
  strings.reverse = Sgr("7");
  // Puts ASCII in the first character set and line drawing in the second. Nothing looks different
  // until the shift-out byte selects the second set and shift in goes back.
  strings.enable_line_drawing = std::string(1, kEsc) + "(B" + kEsc + ")0";
  strings.enter_line_drawing = "\x0e";
  strings.exit_line_drawing = "\x0f";
  strings.clear = std::string(1, kEsc) + "[H" + kEsc + "[J";
  strings.margins_off = std::string(1, kEsc) + "[?7l";
  strings.margins_on = std::string(1, kEsc) + "[?7h";
  // These are the defaults that single tests change: late_wrap for the bottom-right cell,
  // exit_restores_look for updates that must end plain, and utf8 for the line-drawing set.
  strings.auto_margins = true;
  strings.late_wrap = true;
  strings.exit_restores_look = true;
  strings.utf8 = true;
  return strings;
}

// A small terminal that understands what XtermStrings sends: cursor
// addresses, SGR, shift out and in, clearing, auto margins and UTF-8. It
// shows what a player would see: each cell's character, whether it is from
// the line-drawing set, and its look. Anything it does not understand fails
// the test.
class Terminal {
 public:
  Terminal(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  // The look, the shift state and a waiting wrap last from one call to the next, but a sequence or
  // a UTF-8 character has to be whole within one call, since the decoding reads ahead in the same
  // string.
  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == kEsc) {
        i = Escape(bytes, i);
      } else if (c == 0x0e) {
        shifted_ = true;
        ++i;
      } else if (c == 0x0f) {
        shifted_ = false;
        ++i;
      } else if (c < 0x20) {
        ADD_FAILURE() << "control " << int(c);
        ++i;
      } else {
        char32_t character = c;
        int length = 1;
        // The lead byte gives the length, tested from the highest range down because each test
        // also accepts the ranges above it. U+2588 arrives as E2 96 88: E2 leaves 2, then 96 makes
        // it 0x96 and 88 makes it 0x2588.
        if (c >= 0xF0) {
          character = c & 0x07, length = 4;
        } else if (c >= 0xE0) {
          character = c & 0x0F, length = 3;
        } else if (c >= 0xC0) {
          character = c & 0x1F, length = 2;
        }
        for (int k = 1; k < length; ++k) {
          character = (character << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        i += static_cast<std::size_t>(length);
        Write(character);
      }
    }
  }

  const std::vector<TerminalCell>& Cells() const { return cells_; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  int Scrolls() const { return scrolls_; }

 private:
  // Returns the index just past the sequence that starts at `at`. The fixed sequences are tried
  // first, because the number reader further down stops at '(' or '?' and would report them as not
  // understood.
  std::size_t Escape(const std::string& bytes, std::size_t at) {
    if (bytes.compare(at, 3, "\033(B") == 0 || bytes.compare(at, 3, "\033)0") == 0) {
      // Set once and never cleared, as the terminal keeps its character sets through resets. This
      // is why the writer has to enable line drawing only once.
      if (bytes[at + 1] == ')') g1_is_line_drawing_ = true;
      return at + 3;
    }
    if (bytes.compare(at, 4, "\033[?7") == 0) {
      margins_ = bytes[at + 4] == 'h';
      return at + 5;
    }
    EXPECT_EQ(bytes[at + 1], '[');
    std::size_t end = at + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) {
      ++end;
    }
    const std::string text = bytes.substr(at + 2, end - at - 2);
    std::vector<int> numbers;
    std::size_t from = 0;
    // An empty part counts as 0, so the list has at least one number and a bare reset reads as
    // {0}. On the last part the length passed to substr runs far past the end, which substr cuts
    // to what is there.
    for (;;) {
      std::size_t semicolon = text.find(';', from);
      std::string part = text.substr(from, semicolon - from);
      numbers.push_back(part.empty() ? 0 : std::stoi(part));
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
    switch (bytes[end]) {
      case 'H':
        // Zero or a missing number means 1, so a cursor address without numbers goes to the top
        // left corner.
        row_ = (numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1) - 1;
        column_ = (numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1) - 1;
        // An address cancels a waiting wrap. Otherwise the first character after it would land at
        // the start of the following row.
        pending_wrap_ = false;
        break;
      case 'J':
        // Clears the whole screen wherever the cursor is, which is enough because the clearing
        // string goes home first. The cells get the default look and not the one in force, as on a
        // terminal without bce.
        for (TerminalCell& cell : cells_) cell = TerminalCell{' ', false, Look{}};
        break;
      case 'm':
        Select(numbers);
        break;
      default:
        ADD_FAILURE() << "sequence " << bytes.substr(at, end - at + 1);
    }
    return end + 1;
  }

  // Applies the numbers from left to right, so in 0;31;40 the reset comes first and the colours
  // survive it. Codes that switch off a single attribute are not understood and fail the test, so
  // the writer must drop an attribute by a reset.
  void Select(const std::vector<int>& numbers) {
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const int n = numbers[k];
      if (n == 0) {
        look_ = Look{};
      } else if (n == 1) {
        look_.bold = true;
      } else if (n == 5) {
        look_.blink = true;
      } else if (n == 7) {
        look_.reverse = true;
      } else if (n >= 30 && n <= 37) {
        look_.foreground = n - 30;
      } else if (n >= 40 && n <= 47) {
        look_.background = n - 40;
      } else if (n >= 90 && n <= 97) {
        look_.foreground = n - 90 + 8;
      } else if (n >= 100 && n <= 107) {
        look_.background = n - 100 + 8;
      } else if ((n == 38 || n == 48) && k + 2 < numbers.size() && numbers[k + 1] == 5) {
        (n == 38 ? look_.foreground : look_.background) = numbers[k + 2];
        // Steps over the two numbers already used. Read again, the 5 of 38;5;34 would turn
        // blinking on and the 34 would select foreground 4.
        k += 2;
      } else {
        ADD_FAILURE() << "SGR parameter " << n;
      }
    }
  }

  // Wraps late: a character in the last column leaves the cursor there, and only the next one
  // moves to the following row. Filling the bottom-right cell therefore scrolls nothing until
  // something more is written without an address.
  void Write(char32_t character) {
    if (pending_wrap_) {
      pending_wrap_ = false;
      column_ = 0;
      if (++row_ == rows_) {
        row_ = rows_ - 1;
        // A scroll is only counted and the cells stay where they are, so a test has to look at
        // Scrolls() as well as the cells.
        ++scrolls_;
      }
    }
    // The cell is from the line-drawing set only if that set was both enabled and shifted to. A
    // writer that forgets to enable it shows plain letters here and the frames differ.
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] =
        TerminalCell{character, shifted_ && g1_is_line_drawing_, look_};
    if (column_ == columns_ - 1) {
      // With margins off no wrap is left waiting, and a further character would overwrite the same
      // cell.
      pending_wrap_ = margins_;
    } else {
      ++column_;
    }
  }

  int rows_;
  int columns_;
  std::vector<TerminalCell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pending_wrap_ = false;
  bool margins_ = true;
  bool shifted_ = false;
  bool g1_is_line_drawing_ = false;
  Look look_;
  int scrolls_ = 0;
};

constexpr int kRows = 6;
constexpr int kColumns = 10;
// Colours 7 on 0 are named outright and so differ from Look{}, the terminal's own. Cells just
// cleared have the latter, so painting a blank frame after a clear still has work to do.
const Look kBlank{7, 0, false, false, false};

std::vector<TerminalCell> BlankFrame() {
  return std::vector<TerminalCell>(kRows * kColumns, TerminalCell{' ', false, kBlank});
}

TEST(TerminalWriter, TheTerminalShowsEveryFrameThroughRandomChanges) {
  const struct {
    const char* name;
    bool utf8;
    int changes;  // cells changed per frame
  } kCases[] = {
      {"UTF-8, a few cells at a time", true, 3},
      {"UTF-8, many cells at a time", true, 40},
      {"a narrow character set with line drawing, a few cells", false, 3},
      {"a narrow character set with line drawing, many cells", false, 40},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalStrings strings = XtermStrings();
    strings.utf8 = c.utf8;
    TerminalWriter writer(strings);
    writer.Resize(kRows, kColumns);
    Terminal terminal(kRows, kColumns);
    // The seed is fixed, and pick takes remainders of the raw numbers, whose sequence the C++
    // standard lays down. A failing step therefore comes back on every run and with every library.
    std::mt19937 random(12345);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char32_t kCharacters[] = {'A', 'b', ' ', '7', U'\u2588', U'\u2550', U'\u00B0'};
    const int kColours[] = {kTerminalDefault, 0, 3, 7, 12, 16, 127, 227};
    std::vector<TerminalCell> frame = BlankFrame();
    std::string out;
    // These bytes stay in out and reach the terminal together with the first update's, in the
    // order they were written.
    writer.Clear(kBlank, out);
    for (int step = 0; step < 300; ++step) {
      for (int k = 0; k < c.changes; ++k) {
        TerminalCell& cell = frame[static_cast<std::size_t>(pick(kRows * kColumns))];
        // Line drawing is tried only where the character set is narrow; with UTF-8 the frame holds
        // the box characters themselves.
        cell.line_drawing = !c.utf8 && pick(3) == 0;
        cell.character = c.utf8 ? kCharacters[pick(7)] : static_cast<char32_t>("qxlk0ab "[pick(8)]);
        cell.look =
            Look{kColours[pick(8)], kColours[pick(8)], pick(4) == 0, pick(6) == 0, pick(5) == 0};
      }
      // Now and then the terminal goes through someone else's hands.
      if (step % 97 == 96) {
        // Changes the look, the character set, the cursor and four cells without the writer's
        // knowledge, at steps 96, 193 and 290. Forget has to come before Clear, or the writer
        // would go on trusting a look and a cursor that no longer hold.
        terminal.Feed(Sgr("1;5") + "\x0e" + Cup(3, 3) + "junk");
        writer.Forget();
        writer.Clear(kBlank, out);
      }
      const CursorPlace place{pick(kRows), pick(kColumns)};
      writer.Update(frame, place, out);
      terminal.Feed(out);
      out.clear();
      // Compares the whole frame and not just the cells changed in this step, so a stray write
      // elsewhere is caught at the step that made it.
      ASSERT_EQ(terminal.Cells(), frame) << "step " << step;
      ASSERT_EQ(terminal.Row(), place.row);
      ASSERT_EQ(terminal.Column(), place.column);
    }
    EXPECT_EQ(terminal.Scrolls(), 0);
  }
}

// A writer that has painted `frame`, with whatever it sent for that
// dropped.
struct Painted {
  // Leaves the writer in a known state: the look in force is that of the last cell painted. Tests
  // choose it by setting the bottom-right cell of the frame they pass, and then expect only what
  // differs from it.
  explicit Painted(const std::vector<TerminalCell>& frame, TerminalStrings strings = XtermStrings())
      : writer(strings) {
    writer.Resize(kRows, kColumns);
    std::string ignored;
    writer.Clear(kBlank, ignored);
    writer.Update(frame, std::nullopt, ignored);
  }
  // Returns the bytes of this one call. The writer remembers the frame, so calls in a row each
  // give the difference from the one before.
  std::string Update(const std::vector<TerminalCell>& frame,
                     std::optional<CursorPlace> cursor = std::nullopt) {
    std::string out;
    writer.Update(frame, cursor, out);
    return out;
  }
  TerminalWriter writer;
};

TEST(TerminalWriter, AnUpdateSendsNoMoreThanItsCellsNeed) {
  const Look yellow{227, 16, false, false, false};
  const Look green{34, 16, false, false, false};
  const Look white_on_blue{231, 19, false, false, false};
  const Look bold_yellow{227, 16, true, false, false};
  std::vector<TerminalCell> start = BlankFrame();
  // The last cell painted is yellow: that look is in force afterwards.
  start[5 * kColumns + 9] = TerminalCell{'0', false, yellow};
  // Copies the starting frame and replaces the cells at the given indexes, row * kColumns +
  // column, so a case differs from the start only where it says.
  auto with = [&](std::vector<std::pair<int, TerminalCell>> changes) {
    std::vector<TerminalCell> frame = start;
    for (const auto& [index, cell] : changes) frame[static_cast<std::size_t>(index)] = cell;
    return frame;
  };
  // The short gap shows the trade made: resending the unchanged space takes one byte, while a new
  // address such as Cup(2, 5) takes six. For the cursor, writing one cell at the top left already
  // leaves it at {0, 1}, so asking for that place adds nothing.
  const struct {
    const char* name;
    std::vector<TerminalCell> frame;
    std::optional<CursorPlace> cursor;
    std::string want;
  } kCases[] = {
      {"nothing changed", start, std::nullopt, ""},
      {"one cell in the look in force", with({{3 * kColumns + 4, {'9', false, yellow}}}),
       std::nullopt, Cup(4, 5) + "9"},
      {"a new foreground alone", with({{3 * kColumns + 4, {'9', false, green}}}), std::nullopt,
       Cup(4, 5) + Sgr("38;5;34") + "9"},
      {"both colours in one SGR", with({{0, {'A', false, white_on_blue}}}), std::nullopt,
       Cup(1, 1) + Sgr("38;5;231;48;5;19") + "A"},
      {"an attribute added", with({{0, {'A', false, bold_yellow}}}), std::nullopt,
       Cup(1, 1) + Sgr("1") + "A"},
      {"a run of three cells",
       with({{kColumns + 2, {'a', false, yellow}},
             {kColumns + 3, {'b', false, yellow}},
             {kColumns + 4, {'c', false, yellow}}}),
       std::nullopt, Cup(2, 3) + "abc"},
      {"two runs on two rows",
       with({{kColumns + 2, {'a', false, yellow}}, {4 * kColumns + 7, {'b', false, yellow}}}),
       std::nullopt, Cup(2, 3) + "a" + Cup(5, 8) + "b"},
      {"a short gap rewritten rather than crossed",
       with({{kColumns + 2, {'a', false, kBlank}}, {kColumns + 4, {'b', false, kBlank}}}),
       std::nullopt, Cup(2, 3) + Sgr("37;40") + "a b"},
      {"UTF-8 characters", with({{2 * kColumns, {U'\u2588', false, yellow}}}), std::nullopt,
       Cup(3, 1) + "\u2588"},
      {"the cursor left where the game has it", with({{0, {'x', false, yellow}}}),
       CursorPlace{2, 6}, Cup(1, 1) + "x" + Cup(3, 7)},
      {"the cursor already there", with({{0, {'x', false, yellow}}}), CursorPlace{0, 1},
       Cup(1, 1) + "x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Painted afresh for each case, so yellow is in force at the start of every one and the order
    // of the table does not matter.
    Painted painted(start);
    EXPECT_EQ(painted.Update(c.frame, c.cursor), c.want);
  }
}

TEST(TerminalWriter, LooksChangeByTheShortestWay) {
  const Look plain{};
  const Look bold_red{1, 0, true, false, false};
  const Look red{1, 0, false, false, false};
  const Look blinking_red{1, 0, false, true, false};
  std::vector<TerminalCell> start = BlankFrame();
  // Puts bold red in force, the look that every case below starts from. A reset also takes the
  // colours away, which is why the wanted bytes name 31 and 40 again although neither colour
  // changed.
  start.back() = TerminalCell{'0', false, bold_red};
  const struct {
    const char* name;
    Look look;
    std::string sgr;
  } kCases[] = {
      // An attribute goes only with a reset, which the rest follows in the
      // same SGR.
      {"bold taken away", red, Sgr("0;31;40")},
      {"bold taken away, blink added", blinking_red, Sgr("0;5;31;40")},
      {"back to the terminal's own colours", plain, Sgr("")},
      {"the same look", bold_red, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Painted painted(start);
    std::vector<TerminalCell> frame = start;
    frame[0] = TerminalCell{'Z', false, c.look};
    EXPECT_EQ(painted.Update(frame), Cup(1, 1) + c.sgr + "Z");
  }
}

TEST(TerminalWriter, TheLineDrawingSetIsUsedOnlyAroundItsCells) {
  TerminalStrings strings = XtermStrings();
  strings.utf8 = false;
  std::vector<TerminalCell> start = BlankFrame();
  // The look of the cells to come is already in force, so the first updates show only the
  // switching of character sets.
  start.back() = TerminalCell{'0', false, kBlank};
  Painted painted(start, strings);
  std::vector<TerminalCell> frame = start;
  frame[0] = TerminalCell{'q', true, kBlank};
  frame[1] = TerminalCell{'q', true, kBlank};
  frame[2] = TerminalCell{'A', false, kBlank};
  // Enabled once, entered for two cells, left for the third.
  EXPECT_EQ(painted.Update(frame), Cup(1, 1) + "\033(B\033)0" + "\x0e" + "qq" + "\x0f" + "A");
  frame[0] = TerminalCell{'x', true, kBlank};
  // The 'A' before left the set, so it is entered again, but not enabled again. The update ends
  // inside the set, which is why the next one starts its 'k' without a shift out.
  EXPECT_EQ(painted.Update(frame), Cup(1, 1) + "\x0e" + "x");
  frame[kColumns] = TerminalCell{'k', true, Look{1, 0, false, false, false}};
  frame[kColumns + 1] = TerminalCell{'k', true, kBlank};
  EXPECT_EQ(painted.Update(frame), Cup(2, 1) + Sgr("31") + "k" + Sgr("37") + "k");
  // A reset while the set is in use ends it too, so it has to be said again.
  frame[kColumns + 2] = TerminalCell{'k', true, Look{1, 0, true, false, false}};
  frame[kColumns + 3] = TerminalCell{'k', true, kBlank};
  // There is no cursor address because these cells start where the last update stopped. Bold can
  // go only with a reset, so the set is left before it and entered again after it.
  EXPECT_EQ(painted.Update(frame), Sgr("1;31") + "k" + "\x0f" + Sgr("0;37;40") + "\x0e" + "k");
}

TEST(TerminalWriter, TheBottomRightCellNeverScrollsTheScreen) {
  const struct {
    const char* name;
    bool late_wrap;
    bool margins;
    std::string want;
  } kCases[] = {
      {"a terminal that wraps only at the next write", true, true, Cup(6, 10) + "Z"},
      {"one that wraps at once, with margins it can switch off", false, true,
       Cup(6, 10) + "\033[?7lZ\033[?7h"},
      {"one that wraps at once and cannot switch them off", false, false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalStrings strings = XtermStrings();
    strings.late_wrap = c.late_wrap;
    // An empty string stands for a terminal that lacks the sequence. The writer must then give up
    // the cell rather than risk a scroll.
    if (!c.margins) strings.margins_off = strings.margins_on = "";
    std::vector<TerminalCell> start = BlankFrame();
    Painted painted(start, strings);
    std::vector<TerminalCell> frame = start;
    frame.back() = TerminalCell{'Z', false, kBlank};
    // The frame differs from the painted one in the last cell alone, so the wanted bytes are all
    // that this cell costs.
    EXPECT_EQ(painted.Update(frame), c.want);
    // Once written (or given up), the cell is not tried again.
    EXPECT_EQ(painted.Update(frame), "");
  }
}

TEST(TerminalWriter, ClearingAndPlainness) {
  TerminalWriter writer(XtermStrings());
  writer.Resize(kRows, kColumns);
  std::string out;
  writer.Clear(kBlank, out);
  // The look is unknown at first: a whole reset, the set ended with it.
  EXPECT_EQ(out, "\x0f" + Sgr("0;37;40") + "\033[H\033[J");
  out.clear();
  // Without bce the cleared cells have the terminal's own colours.
  std::vector<TerminalCell> frame(kRows * kColumns, TerminalCell{' ', false, Look{}});
  writer.Update(frame, std::nullopt, out);
  EXPECT_EQ(out, "");
  // Clearing left the cursor at the top left, so the cell needs no address. Its look is the
  // terminal's own, while the clear had put 7 on 0 in force, hence the bare reset before the
  // letter.
  frame[0].character = 'A';
  writer.Update(frame, std::nullopt, out);
  EXPECT_EQ(out, Sgr("") + "A");
  out.clear();
  writer.Plain(out);
  EXPECT_EQ(out, "");
  // Puts colours in force again, so that the second call of Plain has something to undo. The first
  // had nothing to send, the look being plain already.
  frame[1] = TerminalCell{'B', false, kBlank};
  writer.Update(frame, std::nullopt, out);
  out.clear();
  writer.Plain(out);
  EXPECT_EQ(out, Sgr("") + "\x0f");
}

TEST(TerminalWriter, OnATerminalThatKeepsNoLookAcrossItsScreensEveryUpdateEndsPlain) {
  TerminalStrings strings = XtermStrings();
  strings.exit_restores_look = false;
  Painted painted(BlankFrame(), strings);
  std::vector<TerminalCell> frame = BlankFrame();
  frame[0] = TerminalCell{'A', false, Look{3, 0, true, false, false}};
  EXPECT_EQ(painted.Update(frame), Cup(1, 1) + Sgr("1;33;40") + "A" + Sgr("") + "\x0f");
  frame[1] = TerminalCell{'B', false, Look{3, 0, true, false, false}};
  // The look is sent in full although 'B' looks like 'A', because the update before ended plain.
  // It needs no leading 0 for the same reason, and no address since the cursor stands just after
  // the 'A'.
  EXPECT_EQ(painted.Update(frame), Sgr("1;33;40") + "B" + Sgr("") + "\x0f");
  // An update without changes sends nothing at all, not even the closing reset.
  EXPECT_EQ(painted.Update(frame), "");
}

}  // namespace
}  // namespace talvorin
