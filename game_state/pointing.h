// Pointing as keys: each page the game waits on says which of its cells
// stand for which key, and a press on a cell is read as the key the player
// would have typed there. On the play page a tile beside the blank stands
// for the arrow that slides it into the blank, and a stroke across the board
// for the arrow that moves a tile the way the pointer went. A press maps to
// nothing on a page that reads no keys, on a page no longer on view, or on a
// cell that stands for no key.
#pragma once

#include <optional>
#include <span>

#include "console/key_text.h"
#include "console/pointer_input.h"

namespace talvorin {

// The pages a press can be made on. Each has its own number, so that a
// press made on one is never read on another.
enum class PageId {
  NoKeys,  // the scramble, the celebration, a last message: no key is read
  Title,
  StartPrompt,
  Play,
  TimeOut,
  Peek,
  FirstHelp,
  SecondHelp,
  Question,
  DiskPrompt,
};

// A key, as a constant: an extended key's scan code, or an ordinary key.
struct PointerKey {
  int scan = 0;
  char ordinary = 0;
};
constexpr PointerKey ExtendedPointerKey(int scan) {
  return PointerKey{scan, 0};
}
constexpr PointerKey OrdinaryPointerKey(char c) {
  return PointerKey{0, c};
}
KeyText TextOf(PointerKey key);

// `width` cells of a row, from `place` on, that stand for `key`.
struct KeySpan {
  CellPlace place;
  int width;
  PointerKey key;
};

struct PointerPage {
  PageId id = PageId::NoKeys;
  bool reads_keys = false;
  // The cells that stand for keys, first match first.
  std::span<const KeySpan> spans;
  // The keys the page accepts, for keys shown on a touch screen.
  std::span<const PointerKey> accepts;
  // Tiles beside the blank, and strokes across the board, are arrows.
  bool board = false;
  // What a tap on any other cell stands for (the time-out's Space).
  std::optional<PointerKey> elsewhere;
};

// A page whose cells stand for keys, and nothing else.
constexpr PointerPage PromptPage(PageId id, std::span<const KeySpan> spans,
                                 std::span<const PointerKey> accepts) {
  return PointerPage{id, true, spans, accepts, false, std::nullopt};
}

// The page of the moments when no key is read.
inline constexpr PointerPage kNoKeysPage{PageId::NoKeys, false, {}, {}, false, std::nullopt};

// The play page: the legend's keys, the tiles beside the blank and strokes
// across the board. During the time-out the same, and a tap anywhere else
// is a Space, which ends the pause as a typed Space would.
const PointerPage& PlayPagePointer();
const PointerPage& TimeOutPointer();

// The key that a press from `first` to `last` on `page` stands for, with
// the blank at `blank`; none when it stands for nothing.
std::optional<KeyText> KeyForPress(const PointerPage& page, CellPlace first, CellPlace last,
                                   CellPlace blank);

// What the face is told about `page` with the blank at `blank`.
PointerView ViewOf(const PointerPage& page, CellPlace blank);

}  // namespace talvorin
