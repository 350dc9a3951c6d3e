// The puzzle file: opening and counting it at start-up, and choosing the
// puzzle of each game without repeats until every puzzle has been played.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "features/puzzle_file/puzzle_format.h"
#include "game_state/game_state.h"

namespace talvorin {

// The puzzle file holds nothing to play; start-up ends the program with it.
// The message names the file and says why: "holds no puzzles", or that the
// name is a link to a missing file.
class NoPuzzles : public std::runtime_error {
 public:
  explicit NoPuzzles(const std::string& file_name, std::string_view why = "holds no puzzles");
};

// Opens the puzzle file for reading only (first creating a missing one with
// the built-in puzzles), counts it into PuzzleCount and PuzzleFileLength
// and starts UsedPuzzles all 0. Throws NoPuzzles when the file counts no
// puzzle, or when its name is a link to a missing file: the game creates
// nothing through a link.
void OpenPuzzleFile(PuzzleCycle& cycle, TextConsole& console);

// Picks this game's puzzle, never one already played in the current cycle,
// and sets PuzzleNumber, AnswerWord, ClueText and SolvedBoard. Expects the
// random source to have been reseeded just before. The puzzle's bytes that
// were in the file at start-up must still be there (a short last record is
// padded with zero bytes as it was counted); a file cut short since fails
// the read, for the error trap.
void ChoosePuzzle(PuzzleCycle& cycle, Puzzle& puzzle, TextConsole& console);

}  // namespace talvorin
