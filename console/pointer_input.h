// Pointing in platform words: what a face reports when the player presses
// the mouse or touches the screen, and what the game tells the face about
// the page on view. A face knows cells, never what a press means: the game
// maps each press to a key when it reads it.
#pragma once

#include <optional>
#include <vector>

#include "console/cell_place.h"
#include "console/key_text.h"

namespace talvorin {

// A press: the pointer went down at `first` and came up at `last`, both
// cells of the visible page. The same cell is a tap; two cells are a
// stroke. The face stamps it with the view in force when it was made: its
// `visit` and whether the game was reading keys then.
struct Press {
  CellPlace first;
  CellPlace last;
  int visit = 0;
  bool waiting = false;

  bool IsTap() const { return first.row == last.row && first.column == last.column; }
};

// Cells of one row, from `place` on, that stand for a key.
struct LiveSpan {
  CellPlace place;
  int width = 1;
};

// What the game says about the page it shows, given to the face with the
// screen. `visit` changes whenever another page comes into view; `waiting`
// is false where the game reads no keys (a press made then stands for
// nothing). `live` are the cells a press acts on (a face may show a hand
// pointer there) and `keys` the keys the page accepts (a face may offer
// them as keys on the screen), in the order to show them.
struct PointerView {
  int page = 0;
  int visit = 0;
  bool waiting = false;
  std::vector<LiveSpan> live;
  std::vector<KeyText> keys;
};

// One item of a face's input queue: a typed key or a press, in the order
// they came. An empty key and no press is no input.
struct FaceInput {
  KeyText key;
  std::optional<Press> press;

  bool Empty() const { return key.empty() && !press; }
};

// Whether `place` is one of the live cells of `view`.
inline bool IsLive(const PointerView& view, CellPlace place) {
  for (const LiveSpan& span : view.live) {
    if (span.place.row == place.row && place.column >= span.place.column &&
        place.column < span.place.column + span.width) {
      return true;
    }
  }
  return false;
}

}  // namespace talvorin
