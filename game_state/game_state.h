// The state that the game's routines share, in one object, so that a test
// can run many games in one process. Names follow the game's own words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_text.h"
#include "console/record_files.h"
#include "console/text_console.h"
#include "game_state/play_page_geometry.h"
#include "game_state/tones.h"

namespace talvorin {

// Options are 0 when on and -1 when off, switched by bitwise NOT.
inline constexpr int kOptionOn = 0;
inline constexpr int kOptionOff = -1;

// What lives for the whole run: the records, the puzzle file and its cycle
// of used puzzles, the options and the remembered frame colours.
struct RunState {
  std::string SpeedRecord = std::string(5, '\0');  // MM:SS, or five zero bytes
  int MoveRecord = 0;
  int PuzzleCount = 0;
  std::vector<int> UsedPuzzles;  // PuzzleCount + 2 entries
  int UsedCount = 0;
  int NoiseOption = kOptionOn;
  int FrameOption = kOptionOn;
  int KeepFrameColours = 0;
  int MidnightHandled = 0;
  // Frame colours remembered for the whole run (0 before the first draw).
  int GridColour = 0;
  int WallColour = 0;
  int BorderColour = 0;

  // The three files, open for the whole run.
  RecordFile SpeedRecordFile = -1;
  RecordFile MovesRecordFile = -1;
  RecordFile PuzzleFile = -1;
  // The puzzle file's length in bytes when it was counted at start-up.
  std::int32_t PuzzleFileLength = 0;

  // The key loop's last key, carried from game to game as it always was.
  KeyText CurrentKey;
};

// What every new game starts afresh: NewGame assigns a fresh value, so a
// field added here is reset with the others.
struct RoundState {
  int SweepBase = kFirstSweepBase;
  int ClockSeconds = 0;
  int ClockMinutes = 0;
  float StartTime = 0;
  int CarrySeconds = 0;
  int ClockRunning = 0;
  // The whole second of the time of day the clock was last brought up to
  // date from: what it shows holds until the time of day leaves it.
  float ClockReadAt = 0;
  int PeekCount = 0;
  std::string TimeText;
  std::string SecondsText;
  std::string MinutesText;
  int MoveCount = 0;
  std::array<int, 4> QuarterFlags{};

  // The puzzle of the current game.
  int PuzzleNumber = 0;
  std::string AnswerWord;      // 6 characters
  std::string ClueText;        // 20 characters, space-padded
  std::string SolvedBoard;     // first five letters of the answer and the blank
  std::string ScrambledBoard;  // the starting arrangement
  std::string PeekLetters;     // the five letters the peek window reveals

  // Drawings made so far in the current scramble attempt.
  int ScrambleStepCounter = 0;
};

// The whole state of one run of the game, shared by the game's routines
// under the game's own names.
struct Game : RunState, RoundState {
  explicit Game(TextConsole& console_in) : console(console_in) {}

  TextConsole& console;
};

// Starts the state of a new game; what lives for the run stays.
inline void ResetRoundState(Game& game) {
  static_cast<RoundState&>(game) = RoundState{};
}

// A random pick: reseed from the clock, then floor(Random() * n) + 1.
inline int RandomPick(Game& game, int n) {
  game.console.Randomize(game.console.Seconds());
  return static_cast<int>(game.console.Random() * static_cast<float>(n)) + 1;
}

}  // namespace talvorin
