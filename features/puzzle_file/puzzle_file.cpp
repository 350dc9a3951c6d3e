// The puzzle file and the choice of a puzzle.
#include "features/puzzle_file/puzzle_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "features/puzzle_file/builtin_puzzles.h"

namespace talvorin {

namespace {

// The bytes of puzzle n that lay inside the file when it was counted: a
// whole record, or fewer for a short last one.
int CountedBytes(const Game& game, int n) {
  const std::int64_t start = static_cast<std::int64_t>(n - 1) * kPuzzleRecordLength;
  return static_cast<int>(
      std::clamp<std::int64_t>(game.PuzzleFileLength - start, 0, kPuzzleRecordLength));
}

}  // namespace

NoPuzzles::NoPuzzles(const std::string& file_name, std::string_view why)
    : std::runtime_error(file_name + " " + std::string(why)) {}

void OpenPuzzleFile(Game& game) {
  TextConsole& console = game.console;
  const bool created = console.CreateFileIfMissing(kPuzzleFileName, BuiltinPuzzles());
  try {
    game.PuzzleFile =
        console.OpenRecordFile(kPuzzleFileName, kPuzzleRecordLength, FileAccess::ReadOnly);
  } catch (const FileFailure& failure) {
    // Something stands under the name, or the built-in set would have been
    // created, yet opening it finds no file: a link that leads nowhere.
    // Creating the puzzles through it would write wherever it points.
    if (created || failure.error_number != ENOENT) throw;
    throw NoPuzzles(kPuzzleFileName, "is a link to a missing file");
  }
  game.PuzzleFileLength = console.FileLength(game.PuzzleFile);
  game.PuzzleCount = CountPuzzles(game.PuzzleFileLength);
  game.UsedPuzzles.assign(static_cast<std::size_t>(game.PuzzleCount) + 2, 0);
  if (game.PuzzleCount == 0) throw NoPuzzles(kPuzzleFileName);
}

void ChoosePuzzle(Game& game) {
  TextConsole& console = game.console;
  // The caller has just reseeded, so the first pick takes the next number
  // as it is; every re-pick reseeds first, as any random pick does.
  game.PuzzleNumber = static_cast<int>(console.Random() * static_cast<float>(game.PuzzleCount)) + 1;
  for (int entry = 1; entry <= game.UsedCount; ++entry) {
    if (game.UsedPuzzles[entry] == game.PuzzleNumber) {
      game.PuzzleNumber = RandomPick(game, game.PuzzleCount);
      entry = 0;  // compare the new pick from the first entry again
    }
  }

  ++game.UsedCount;
  if (game.UsedCount == game.PuzzleCount) {
    // The cycle is complete; the puzzle just chosen is not entered, so the
    // next game may choose any puzzle, this one included.
    std::fill(game.UsedPuzzles.begin() + 1, game.UsedPuzzles.begin() + 1 + game.PuzzleCount, 0);
    game.UsedCount = 0;
  } else {
    game.UsedPuzzles[game.UsedCount] = game.PuzzleNumber;
  }

  std::string record =
      console.ReadRecord(game.PuzzleFile, game.PuzzleNumber, CountedBytes(game, game.PuzzleNumber));
  game.AnswerWord = record.substr(0, 6);
  game.ClueText = record.substr(6, 20);
  game.SolvedBoard = game.AnswerWord.substr(0, 5) + kBlankTile;
}

}  // namespace talvorin
