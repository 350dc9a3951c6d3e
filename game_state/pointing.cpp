// Presses read as keys, page by page.
#include "game_state/pointing.h"

#include <array>
#include <cstddef>
#include <cstdlib>

#include "game_state/board.h"
#include "game_state/play_page_geometry.h"

namespace talvorin {

namespace {

constexpr std::array<Direction, 4> kArrows{Direction::Up, Direction::Down, Direction::Left,
                                           Direction::Right};

KeyText ArrowKey(Direction arrow) {
  switch (arrow) {
    case Direction::Up:
      return ExtendedKey(Scan::Up);
    case Direction::Down:
      return ExtendedKey(Scan::Down);
    case Direction::Left:
      return ExtendedKey(Scan::Left);
    case Direction::Right:
      return ExtendedKey(Scan::Right);
  }
  return {};
}

bool InSpan(const KeySpan& span, CellPlace place) {
  return place.row == span.place.row && place.column >= span.place.column &&
         place.column < span.place.column + span.width;
}

// The board in its frame: the six cells and the lines between and round
// them.
bool OnBoard(CellPlace place) {
  return place.row >= kBoardTop && place.row <= kBoardTop + 4 && place.column >= kBoardLeft &&
         place.column <= kBoardLeft + 6;
}

// The arrow whose letter stands at `place`, the blank at `blank`.
std::optional<Direction> ArrowForTile(CellPlace place, CellPlace blank) {
  for (Direction arrow : kArrows) {
    const std::optional<CellPlace> from = Board::NeighbourOf(blank, arrow);
    if (from && *from == place && Board::CellAt(place)) return arrow;
  }
  return std::nullopt;
}

// A stroke moves a tile the way it went: along the longer of its two
// spans. Cells are as tall as they are wide on the board, so the spans
// compare as they are; a stroke as far down as across is no direction.
std::optional<Direction> ArrowForStroke(CellPlace first, CellPlace last) {
  const int down = last.row - first.row;
  const int across = last.column - first.column;
  if (std::abs(across) > std::abs(down)) return across > 0 ? Direction::Right : Direction::Left;
  if (std::abs(down) > std::abs(across)) return down > 0 ? Direction::Down : Direction::Up;
  return std::nullopt;
}

// The legend's keys: each cap with its caption, and the word under them.
constexpr std::size_t kLegendSpans = [] {
  std::size_t n = 0;
  for (const LegendKey& key : kKeyLegend) n += key.below.empty() ? 1 : 2;
  return n;
}();

constexpr PointerKey LegendPointerKey(const LegendKey& key) {
  return key.scan == 0 ? OrdinaryPointerKey(Key::Escape) : ExtendedPointerKey(key.scan);
}

constexpr std::array<KeySpan, kLegendSpans> kLegendSpanTable = [] {
  std::array<KeySpan, kLegendSpans> spans{};
  std::size_t n = 0;
  for (const LegendKey& key : kKeyLegend) {
    spans[n++] = KeySpan{key.cap_place, static_cast<int>(key.cap.size() + key.caption.size()),
                         LegendPointerKey(key)};
    if (!key.below.empty()) {
      spans[n++] =
          KeySpan{key.below_place, static_cast<int>(key.below.size()), LegendPointerKey(key)};
    }
  }
  return spans;
}();

// In the order a row of keys on a touch screen shows them.
constexpr PointerKey kPlayKeys[] = {
    OrdinaryPointerKey(Key::Escape), ExtendedPointerKey(Scan::F1),  ExtendedPointerKey(Scan::F2),
    ExtendedPointerKey(Scan::F4),    ExtendedPointerKey(Scan::F5),  ExtendedPointerKey(Scan::F6),
    ExtendedPointerKey(Scan::F9),    ExtendedPointerKey(Scan::F10), ExtendedPointerKey(Scan::Left),
    ExtendedPointerKey(Scan::Right), ExtendedPointerKey(Scan::Up),  ExtendedPointerKey(Scan::Down),
};

constexpr PointerPage kPlayPointer{.id = PageId::Play,
                                   .reads_keys = true,
                                   .spans = kLegendSpanTable,
                                   .accepts = kPlayKeys,
                                   .board = true,
                                   .elsewhere = std::nullopt};
constexpr PointerPage kTimeOutPointer{.id = PageId::TimeOut,
                                      .reads_keys = true,
                                      .spans = kLegendSpanTable,
                                      .accepts = kPlayKeys,
                                      .board = true,
                                      .elsewhere = OrdinaryPointerKey(' ')};

}  // namespace

const PointerPage& PlayPagePointer() {
  return kPlayPointer;
}

const PointerPage& TimeOutPointer() {
  return kTimeOutPointer;
}

KeyText TextOf(PointerKey key) {
  return key.scan != 0 ? ExtendedKey(key.scan) : OrdinaryKey(key.ordinary);
}

std::optional<KeyText> KeyForPress(const PointerPage& page, CellPlace first, CellPlace last,
                                   CellPlace blank) {
  if (!page.reads_keys) return std::nullopt;
  if (!(first == last)) {
    if (!page.board || !OnBoard(first)) return std::nullopt;
    const std::optional<Direction> arrow = ArrowForStroke(first, last);
    if (!arrow) return std::nullopt;
    return ArrowKey(*arrow);
  }
  for (const KeySpan& span : page.spans) {
    if (InSpan(span, first)) return TextOf(span.key);
  }
  if (page.board) {
    if (const std::optional<Direction> arrow = ArrowForTile(first, blank)) return ArrowKey(*arrow);
  }
  if (page.elsewhere) return TextOf(*page.elsewhere);
  return std::nullopt;
}

PointerView ViewOf(const PointerPage& page, CellPlace blank) {
  PointerView view;
  view.page = static_cast<int>(page.id);
  view.waiting = page.reads_keys;
  if (!page.reads_keys) return view;
  for (const KeySpan& span : page.spans) view.live.push_back(LiveSpan{span.place, span.width});
  if (page.board) {
    for (Direction arrow : kArrows) {
      const std::optional<CellPlace> from = Board::NeighbourOf(blank, arrow);
      if (from && Board::CellAt(*from)) view.live.push_back(LiveSpan{*from, 1});
    }
  }
  if (page.elsewhere) {
    for (int row = 1; row <= kRows; ++row) view.live.push_back(LiveSpan{{row, 1}, kMaxColumns});
  }
  for (PointerKey key : page.accepts) view.keys.push_back(TextOf(key));
  return view;
}

}  // namespace talvorin
