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
int CountedBytes(const PuzzleCycle& cycle, int n) {
  const std::int64_t start = static_cast<std::int64_t>(n - 1) * kPuzzleRecordLength;
  return static_cast<int>(
      std::clamp<std::int64_t>(cycle.PuzzleFileLength - start, 0, kPuzzleRecordLength));
}

}  // namespace

NoPuzzles::NoPuzzles(const std::string& file_name, std::string_view why)
    : std::runtime_error(file_name + " " + std::string(why)) {}

void OpenPuzzleFile(PuzzleCycle& cycle, TextConsole& console) {
  const bool created = console.CreateFileIfMissing(kPuzzleFileName, BuiltinPuzzles());
  try {
    cycle.PuzzleFile =
        console.OpenRecordFile(kPuzzleFileName, kPuzzleRecordLength, FileAccess::ReadOnly);
  } catch (const FileFailure& failure) {
    // Something stands under the name, or the built-in set would have been
    // created, yet opening it finds no file: a link that leads nowhere.
    // Creating the puzzles through it would write wherever it points.
    if (created || failure.error_number != ENOENT) throw;
    throw NoPuzzles(kPuzzleFileName, "is a link to a missing file");
  }
  cycle.PuzzleFileLength = console.FileLength(cycle.PuzzleFile);
  cycle.PuzzleCount = CountPuzzles(cycle.PuzzleFileLength);
  cycle.UsedPuzzles.assign(static_cast<std::size_t>(cycle.PuzzleCount) + 2, 0);
  if (cycle.PuzzleCount == 0) throw NoPuzzles(kPuzzleFileName);
}

void ChoosePuzzle(PuzzleCycle& cycle, Puzzle& puzzle, TextConsole& console) {
  // The caller has just reseeded, so the first pick takes the next number
  // as it is; every re-pick reseeds first, as any random pick does.
  puzzle.PuzzleNumber =
      static_cast<int>(console.Random() * static_cast<float>(cycle.PuzzleCount)) + 1;
  for (int entry = 1; entry <= cycle.UsedCount; ++entry) {
    if (cycle.UsedPuzzles[entry] == puzzle.PuzzleNumber) {
      puzzle.PuzzleNumber = RandomPick(console, cycle.PuzzleCount);
      entry = 0;  // compare the new pick from the first entry again
    }
  }

  ++cycle.UsedCount;
  if (cycle.UsedCount == cycle.PuzzleCount) {
    // The cycle is complete; the puzzle just chosen is not entered, so the
    // next game may choose any puzzle, this one included.
    std::fill(cycle.UsedPuzzles.begin() + 1, cycle.UsedPuzzles.begin() + 1 + cycle.PuzzleCount, 0);
    cycle.UsedCount = 0;
  } else {
    cycle.UsedPuzzles[cycle.UsedCount] = puzzle.PuzzleNumber;
  }

  std::string record = console.ReadRecord(cycle.PuzzleFile, puzzle.PuzzleNumber,
                                          CountedBytes(cycle, puzzle.PuzzleNumber));
  puzzle.AnswerWord = record.substr(0, 6);
  puzzle.ClueText = record.substr(6, 20);
  puzzle.SolvedBoard = puzzle.AnswerWord.substr(0, 5) + kBlankTile;
}

}  // namespace talvorin
