// The puzzle file: opening and counting it at start-up, and choosing the
// puzzle of each game without repeats until every puzzle has been played.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "features/puzzle_file/puzzle_format.h"
#include "game_state/game_state.h"

namespace talvorin {

// The puzzle file holds nothing to play; start-up ends the program with it.
class NoPuzzles : public std::runtime_error {
 public:
  explicit NoPuzzles(const std::string& file_name);
};

// Opens the puzzle file (first creating a missing one with the built-in
// puzzles), counts it and starts UsedPuzzles all 0. Throws NoPuzzles when
// the file counts no puzzle.
void OpenPuzzleFile(Game& game);

// Picks this game's puzzle, never one already played in the current cycle,
// and sets PuzzleNumber, AnswerWord, ClueText and SolvedBoard. Expects the
// random source to have been reseeded just before.
void ChoosePuzzle(Game& game);

}  // namespace talvorin
