// What a face that draws the text mode's pixels does at every wait, kept in
// one place: it brings the 720 x 400 picture up to date with the screen
// model, redrawing only the cells whose look changed, says which parts of
// the picture changed since the last frame, and when the picture will next
// change by itself (a blinker's phase edge). A face keeps one presenter and,
// whenever it is about to wait:
//
//   const std::vector<Area>& changed = presenter.Update(screen, now);
//   for (const Area& part : changed) { ...send `part` of presenter.Picture()... }
//   ...sleep until input, the wait's end or presenter.NextChange()...
//
// Nothing changed, nothing is sent: an idle game draws no frames. `now` is
// the face's own clock since it started (BlinkTime, faces/text_mode/
// blink_timing.h); the presenter keeps no clock and does no waiting.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "console/screen_model.h"
#include "faces/text_mode/area.h"
#include "faces/text_mode/blink_timing.h"
#include "faces/text_mode/glyph_table.h"
#include "faces/text_mode/text_screen.h"

namespace talvorin {

class TextPresenter {
 public:
  // `glyphs` must outlive the presenter. The picture starts black; the
  // first Update draws all of it.
  explicit TextPresenter(const GlyphTable& glyphs);

  // Brings Picture() up to date with the visible page of `screen` as the
  // display shows it at `now` (the blinkers in their phases then) and
  // returns the rectangles of the picture that changed since the last call:
  //  - none when nothing on view changed (the same look again, a page not
  //    on view written to, a phase edge of a blinker not on view);
  //  - the whole picture, {0, 0, 720, 400} alone, on the first call, after
  //    a change of the text mode or of the page on view, and after
  //    Invalidate;
  //  - otherwise the cells whose look changed, a cell 9 x 16 pixels (18 x
  //    16 in 40 columns): neighbours in a row make one rectangle, as do the
  //    same run of cells in rows below one another; a row with many runs
  //    gives one rectangle from its first changed cell to its last.
  // The rectangles do not overlap. Valid until the next call.
  const std::vector<Area>& Update(const ScreenModel& screen, BlinkTime now);

  // The moment after the last Update's `now` when the picture next changes
  // with the screen as it was: the next phase edge of a blinker on view (a
  // blinking cell whose phases look different, or the drawn cursor covering
  // at least one scan line); none while nothing on view blinks, when only a
  // change of the screen can change the picture.
  std::optional<BlinkTime> NextChange() const { return NextPhaseChange(now_, on_view_); }

  // What blinks on view, as of the last Update.
  BlinkersOnView OnView() const { return on_view_; }

  // The picture as of the last Update.
  const TextPicture& Picture() const { return picture_; }

  // Makes the next Update draw and give the whole picture, for a face whose
  // display lost what it showed.
  void Invalidate() { whole_ = true; }

 private:
  const GlyphTable& glyphs_;
  // Whether each code's glyph has any ink, so that a blinking blank is not
  // taken for a blinker.
  std::array<bool, kGlyphCount> inked_{};
  TextPicture picture_;
  std::vector<Area> changed_;

  // What the picture shows.
  bool whole_ = true;
  std::array<CellLook, kRows * kMaxColumns> drawn_{};
  int columns_ = 0;
  int page_ = -1;
  BlinkPhases phases_{};
  BlinkersOnView on_view_{};
  // The cells that blink on view, in reading order (row * 80 + column,
  // from 0): a phase edge alone looks at these and the cursor's cell.
  std::vector<int> blinking_;
  // The cells drawn by the last Update, in reading order.
  std::vector<int> touched_;
  // What it was drawn from, so that an unchanged screen is seen at once.
  const ScreenModel* screen_ = nullptr;
  std::uint64_t revision_ = 0;
  BlinkTime now_{};
};

}  // namespace talvorin
