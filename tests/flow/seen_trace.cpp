// Writing a whole game down as the player saw it.
#include "tests/flow/seen_trace.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "console/cp437.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// A run goes on over this many cells that happen to look as before, so
// that a word is not cut where one of its letters stays the same.
constexpr int kBridgedCells = 3;

// The high four bits pick the first digit and the low four the second, so neither can leave the
// sixteen digits: 0x71 with a count of 3 gives "71*3", with a count of 1 plain "71".
std::string ColourToken(std::uint8_t colour, int count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token{kDigits[colour >> 4], kDigits[colour & 0xF]};
  if (count > 1) token += "*" + std::to_string(count);
  return token;
}

// Cells `first` to `last` of a row of `now` as a run's line.
std::string RunLine(const SeenScreen& now, int row, int first, int last) {
  // Rows and columns count from 1 but the cells from 0: at 40 columns, row 5, column 3 is cell 4 *
  // 40 + 2 = 162.
  const auto cell = [&](int column) -> const SeenCell& {
    return now.cells[static_cast<std::size_t>((row - 1) * now.columns + (column - 1))];
  };
  std::string codes;
  std::string colours;
  int count = 0;
  for (int column = first; column <= last; ++column) {
    codes += static_cast<char>(cell(column).code);
    ++count;
    // The test for the last column has to come first: it keeps the look at the next cell inside
    // the run, and so inside the vector at the bottom right corner.
    if (column == last || cell(column + 1).colour != cell(column).colour) {
      if (!colours.empty()) colours += ' ';
      colours += ColourToken(cell(column).colour, count);
      count = 0;
    }
  }
  char place[16];
  std::snprintf(place, sizeof place, "%02d,%02d |", row, first);
  return place + Utf8(codes) + "| " + colours;
}

std::string TraceSeconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

std::string SoundLine(const SoundRecord& sound) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %d %.6g at %s", sound.beep ? "beep" : "tone",
                sound.frequency, static_cast<double>(sound.ticks), TraceSeconds(sound.at).c_str());
  return text;
}

// The header line always comes first, so a step in which only the cursor or the page number
// changed is that line alone.
std::vector<std::string> StepLines(std::string_view label, double seconds,
                                   const std::optional<SeenScreen>& before, const SeenScreen& now) {
  std::string header = std::string(label) + " " + TraceSeconds(seconds) + " mode " +
                       std::to_string(now.columns) + " page " + std::to_string(now.page);
  if (now.cursor) {
    const SeenCursor& cursor = *now.cursor;
    header += " cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.column) +
              " shape " + std::to_string(cursor.shape.start) + "-" +
              std::to_string(cursor.shape.stop);
  } else {
    header += " cursor hidden";
  }
  std::vector<std::string> lines = {header};
  // Without a step before, or after a change of width, the old cells cannot be compared by index:
  // the same index would mean another place, or none. `changed` therefore tests this before it
  // reads `before`.
  const bool same_mode = before && before->columns == now.columns;
  for (int row = 1; row <= kRows; ++row) {
    const auto changed = [&](int column) {
      const auto at = static_cast<std::size_t>((row - 1) * now.columns + (column - 1));
      return !same_mode || before->cells[at] != now.cells[at];
    };
    int column = 1;
    while (column <= now.columns) {
      if (!changed(column)) {
        ++column;
        continue;
      }
      const int first = column;
      int last = column;
      // Each changed cell moves the limit on. With changes at columns 3, 7 and 12, the search from
      // 3 reaches 7, which extends the run; the search from 7 ends at 11, so 12 starts a run of
      // its own.
      for (; column <= now.columns && column <= last + 1 + kBridgedCells; ++column) {
        if (changed(column)) last = column;
      }
      lines.push_back(RunLine(now, row, first, last));
      // Goes back over the unchanged cells looked at in vain, which are not part of the run. As
      // `last` is at least `first`, the scan still moves forward.
      column = last + 1;
    }
  }
  return lines;
}

}  // namespace

SeenScreen SeenOf(const ScreenModel& screen) {
  SeenScreen seen;
  seen.columns = screen.Columns();
  seen.page = screen.VisiblePage();
  if (screen.CursorVisible() && screen.ActivePage() == screen.VisiblePage()) {
    // A cursor column outside the row is recorded at the nearer edge, so the trace only names
    // columns from 1 to `columns`.
    seen.cursor = SeenCursor{screen.CursorRow(), std::clamp(screen.CursorColumn(), 1, seen.columns),
                             screen.Shape()};
  }
  // Filled row by row from the left, the order that the index sums in RunLine and StepLines count
  // on.
  seen.cells.reserve(static_cast<std::size_t>(kRows * seen.columns));
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= seen.columns; ++column) {
      const Cell& cell = screen.CellAt(seen.page, row, column);
      // The masks keep the three parts from running into each other: foreground 14, blinking, on
      // background 1 becomes 0xe0 + 8 + 1 = 0xe9.
      seen.cells.push_back(
          SeenCell{Cp437ToUnicode(cell.code), cell.code,
                   static_cast<std::uint8_t>(((cell.foreground & 0xF) << 4) | (cell.blink ? 8 : 0) |
                                             (cell.background & 0x7))});
    }
  }
  return seen;
}

void SeenTrace::Show(const ScreenModel& screen, const MemoryFace& face) {
  // Comes before both early returns, so that sounds are written even when the view stayed the
  // same.
  WriteSounds(face);
  if (screen.Revision() == last_revision_) return;
  // Kept even if the comparison below finds no difference, so the same revision is not copied and
  // compared again at the next wait.
  last_revision_ = screen.Revision();
  SeenScreen now = SeenOf(screen);
  if (seen_ && now == *seen_) return;
  Step("at", face.Now(), std::move(now));
}

void SeenTrace::Finish(const ScreenModel& screen, const MemoryFace& face) {
  WriteSounds(face);
  Step("last at", face.Now(), SeenOf(screen));
}

// `sounds_written_` is the index of the first sound not yet written, so each sound gets one line
// however often this is called. That needs a face whose list only grows at its end.
void SeenTrace::WriteSounds(const MemoryFace& face) {
  const std::vector<SoundRecord>& sounds = face.Sounds();
  for (; sounds_written_ < sounds.size(); ++sounds_written_) {
    lines_.push_back(SoundLine(sounds[sounds_written_]));
  }
}

void SeenTrace::Step(std::string_view label, double seconds, SeenScreen now) {
  // The lines must be made before `seen_` is replaced, since they tell the new view from the old
  // one.
  std::vector<std::string> step = StepLines(label, seconds, seen_, now);
  lines_.insert(lines_.end(), step.begin(), step.end());
  seen_ = std::move(now);
}

}  // namespace talvorin::testing
