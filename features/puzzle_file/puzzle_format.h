// The puzzle file's format, shared by the game and the puzzle tool: records
// of 26 bytes, the six-letter answer and then the clue padded with spaces.
#pragma once

#include <algorithm>
#include <cstdint>

namespace talvorin {

inline constexpr char kPuzzleFileName[] = "qelvtar.rnd";
inline constexpr int kAnswerLength = 6;
inline constexpr int kClueLength = 20;
inline constexpr int kPuzzleRecordLength = kAnswerLength + kClueLength;
// The game plays at most this many puzzles of one file: the first ones.
inline constexpr int kMaximumPuzzles = 32767;

// The records the game counts in a file of `length` bytes: the length over
// 26 rounded to nearest, halves to even. A short last record plays padded.
constexpr std::int64_t CountedRecords(std::int64_t length) {
  if (length <= 0) return 0;
  const std::int64_t whole = length / kPuzzleRecordLength;
  const std::int64_t rest = length % kPuzzleRecordLength;
  const bool rounds_up =
      2 * rest > kPuzzleRecordLength || (2 * rest == kPuzzleRecordLength && whole % 2 == 1);
  return whole + (rounds_up ? 1 : 0);
}

// The number of puzzles the game plays from a file of `file_length` bytes.
constexpr int CountPuzzles(std::int64_t file_length) {
  return static_cast<int>(std::min<std::int64_t>(CountedRecords(file_length), kMaximumPuzzles));
}

}  // namespace talvorin
