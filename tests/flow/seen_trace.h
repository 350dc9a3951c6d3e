// A whole game written down as the player saw and heard it, one step for
// each wait at which the view changed:
//
//   at 67351.040000 mode 40 page 0 cursor hidden
//   11,20 |█║C| 22 a0 22
//   tone 5000 8 at 67353.920000
//   at 67354.000000 mode 40 page 0 cursor 12,21 shape 2-10
//
// A step gives the clock, the text mode (40 or 80 columns), the page on view
// and the cursor while it is drawn, then one line for each run of cells that
// changed since the step before: row and column, the characters between
// bars, and the colours of the cells, a token for each stretch of equal
// cells: the foreground as a hex digit, then the background with 8 added
// when the cell blinks, then "*n" for a stretch longer than one cell. After
// a change of mode every cell counts as changed. Writes to pages out of view
// show only when their page comes into view, as runs against what was on
// view before. The tones and beeps come before the step that follows them;
// the files and how the program ended are lines of their own at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "faces/memory/memory_face.h"

namespace talvorin::testing {

// A cell as it looks: its character (two codes with the same glyph look
// the same), its colours and whether it blinks.
struct SeenCell {
  char32_t character = U' ';
  // A code that draws the character, for writing it down.
  unsigned char code = ' ';
  // The foreground in the high four bits, then blink, then the background.
  std::uint8_t colour = 0;

  friend bool operator==(const SeenCell& a, const SeenCell& b) {
    return a.character == b.character && a.colour == b.colour;
  }
};

struct SeenCursor {
  int row = 0;
  int column = 0;
  CursorShape shape;

  friend bool operator==(const SeenCursor&, const SeenCursor&) = default;
};

// What the player sees of the screen model.
struct SeenScreen {
  int columns = 0;
  int page = 0;
  // Drawn only while it is on and its page is the one on view.
  std::optional<SeenCursor> cursor;
  // The rows of the page on view, `columns` cells each.
  std::vector<SeenCell> cells;

  friend bool operator==(const SeenScreen&, const SeenScreen&) = default;
};

SeenScreen SeenOf(const ScreenModel& screen);

class SeenTrace {
 public:
  // The face is about to wait: the sounds asked for since the last wait
  // come first, then a step, when the view has changed.
  void Show(const ScreenModel& screen, const MemoryFace& face);

  // The screen as the program left it, a step even when nothing changed:
  // after its last wait it may still have cleared the page.
  void Finish(const ScreenModel& screen, const MemoryFace& face);

  void Line(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void WriteSounds(const MemoryFace& face);
  void Step(std::string_view label, double seconds, SeenScreen now);

  std::vector<std::string> lines_;
  std::optional<SeenScreen> seen_;
  std::uint64_t last_revision_ = ~std::uint64_t{0};
  std::size_t sounds_written_ = 0;
};

}  // namespace talvorin::testing
