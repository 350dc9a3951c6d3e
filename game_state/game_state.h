// The state that the game's routines share, in one object made of named
// parts, so that a test can run many games in one process and a routine's
// signature says which parts it reads and writes. Names follow the game's
// own words.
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

// The two all-time records as their files last gave them, and the two
// files, open for the whole run.
struct Records {
  std::string SpeedRecord = std::string(5, '\0');  // MM:SS, or five zero bytes
  int MoveRecord = 0;
  RecordFile SpeedRecordFile = -1;
  RecordFile MovesRecordFile = -1;
};

// The puzzle file, open for the whole run, and the cycle of puzzles used
// since every puzzle was last played.
struct PuzzleCycle {
  RecordFile PuzzleFile = -1;
  // The puzzle file's length in bytes when it was counted at start-up.
  std::int32_t PuzzleFileLength = 0;
  int PuzzleCount = 0;
  std::vector<int> UsedPuzzles;  // PuzzleCount + 2 entries
  int UsedCount = 0;
};

// The two options of the key legend, kept for the whole run: F4's frame
// flashing and F5's celebration noise.
struct Options {
  int NoiseOption = kOptionOn;
  int FrameOption = kOptionOn;
};

// The board frame's colours, remembered for the whole run (0 before the
// first draw), and whether the next drawing keeps them: set when the player
// plays again.
struct Frame {
  int KeepFrameColours = 0;
  int GridColour = 0;
  int WallColour = 0;
  int BorderColour = 0;
};

// The game clock: minutes and seconds of play counted from the time of day,
// its texts, and the quarters of the minute whose flash is done.
struct GameClock {
  int ClockSeconds = 0;
  int ClockMinutes = 0;
  float StartTime = 0;
  int CarrySeconds = 0;
  int ClockRunning = 0;
  // The whole second of the time of day the clock was last brought up to
  // date from: what it shows holds until the time of day leaves it.
  float ClockReadAt = 0;
  std::string TimeText;
  std::string SecondsText;
  std::string MinutesText;
  std::array<int, 4> QuarterFlags{};
  // Once a run, not once a game: the first midnight is bridged.
  int MidnightHandled = 0;
};

// The puzzle of the current game, as the puzzle file gave it and as the
// scramble dealt it.
struct Puzzle {
  int PuzzleNumber = 0;
  std::string AnswerWord;      // 6 characters
  std::string ClueText;        // 20 characters, space-padded
  std::string SolvedBoard;     // first five letters of the answer and the blank
  std::string ScrambledBoard;  // the starting arrangement
  std::string PeekLetters;     // the five letters the peek window reveals
};

// The counts of the current game.
struct Round {
  int MoveCount = 0;
  int PeekCount = 0;
  // Where the celebration's next rising sweep starts.
  int SweepBase = kFirstSweepBase;
  // Drawings made so far in the current scramble attempt.
  int ScrambleStepCounter = 0;
};

// The whole state of one run of the game, in its named parts. The game
// flow holds it and hands each feature the parts it reads and writes.
struct Game {
  explicit Game(TextConsole& console_in) : console(console_in) {}

  TextConsole& console;
  // The key loop's last key, carried from game to game as it always was.
  KeyText CurrentKey;

  Records records;
  PuzzleCycle puzzle_cycle;
  Options options;
  Frame frame;
  GameClock clock;
  Puzzle puzzle;
  Round round;
};

// Starts the state of a new game: the puzzle, the round and the clock
// afresh; what lives for the run stays, the clock's midnight flag with it.
inline void ResetRoundState(Game& game) {
  game.puzzle = Puzzle{};
  game.round = Round{};
  const int midnight_handled = game.clock.MidnightHandled;
  game.clock = GameClock{};
  game.clock.MidnightHandled = midnight_handled;
}

// A random pick: reseed from the clock, then floor(Random() * n) + 1.
inline int RandomPick(TextConsole& console, int n) {
  console.Randomize(console.Seconds());
  return static_cast<int>(console.Random() * static_cast<float>(n)) + 1;
}

}  // namespace talvorin
