// The board: a view of the six cells on the play page. The screen is the
// board's only record and the cursor the mark of its blank, and both bind:
// whatever was last written into a cell of the active page is what the game
// reads back, and the blank is the cell one column left of the cursor,
// whatever that cell shows. So a board can hold two blocks (an answer with
// one in it), and a move takes the one beside the cursor. The view keeps
// nothing of its own; every routine that deals with the board goes through
// it, so those rules are written here once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/text_console.h"
#include "game_state/play_page_geometry.h"

namespace talvorin {

// An arrow key moves the letter on the side opposite it into the blank:
// Down the letter above, Left the letter to the right.
enum class Direction { Up, Down, Left, Right };

class Board {
 public:
  explicit Board(TextConsole& console) : console_(console) {}

  // The cell, 1-6 in reading order, that stands at a page place; none for
  // any other place.
  static std::optional<int> CellAt(CellPlace place);

  // What cell k (1-6) shows on the active page: its character code.
  int Letter(int k) const;
  // The six cells in reading order, as codes.
  std::string Letters() const;

  // The blank's place: one column left of the cursor.
  CellPlace Blank() const;
  // The place of the letter that `arrow` moves into the blank; none when
  // the blank stands at the board's edge on the side opposite the arrow.
  std::optional<CellPlace> Neighbour(Direction arrow) const { return NeighbourOf(Blank(), arrow); }
  // The same for a blank at `blank`.
  static std::optional<CellPlace> NeighbourOf(CellPlace blank, Direction arrow);

  // Moves the letter that `arrow` takes into the blank: what that cell
  // shows is written into the blank's cell and what the blank's cell shows
  // into that one, and the cursor is left one column right of it, marking
  // it as the new blank. False, with nothing written, at the board's edge.
  bool Slide(Direction arrow);

  // Writes `code` into cell k as a line: the cursor goes on to the start of
  // the row below, where the waits that follow find it.
  void WriteCell(int k, char code);
  // Writes `code` into cell k and leaves the cursor where it was: a letter
  // shown on another page while the cursor keeps the play page's blank.
  void PutCell(int k, char code);
  // Writes the six codes of `cells` into the six cells, in reading order,
  // each as a line: the cursor ends at the start of row 12.
  void Draw(std::string_view cells);
  // Marks the blank of a board just drawn: every cell that shows the blank
  // tile or the check mark (code 251) is written over with the blank tile,
  // in reading order, and the cursor is left beside the last of them. On a
  // board of letters and one block only the block is touched. Deliberate:
  // an answer with a check mark in its first five letters shows a block in
  // its place, and since the win check looks for the check mark, such a
  // puzzle cannot be solved; the player can only peek or leave.
  void MarkBlank();

 private:
  void WriteText(CellPlace place, char code);

  TextConsole& console_;
};

}  // namespace talvorin
