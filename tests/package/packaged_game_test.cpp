// The game as the Debian package installs it, unpacked into a root of its
// own: its puzzle tool reads the packaged puzzle set, and the game, started
// with --dir in an empty folder, plays one of those puzzles in a real
// terminal to the solved board and ends on Esc with status 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/board_solver.h"

namespace talvorin::testing {
namespace {

const std::filesystem::path kRoot = TALVORIN_PACKAGE_ROOT;
const std::filesystem::path kGame = kRoot / "usr/games/talvorin";
const std::filesystem::path kPuzzleTool = kRoot / "usr/games/talvorin-puzzles";
const std::filesystem::path kPuzzleSet = kRoot / "usr/share/talvorin/qelvtar.rnd";

struct Puzzle {
  std::string answer;
  std::string clue;
};

// The packaged puzzle set as the packaged tool lists it.
std::vector<Puzzle> PackagedPuzzles() {
  std::istringstream lines(
      RunCommand(Quote(kPuzzleTool.string()) + " dump " + Quote(kPuzzleSet.string())));
  std::vector<Puzzle> puzzles;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    puzzles.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return puzzles;
}

// The page's message line, where the clue stands once the game is on.
std::string MessageLine(const std::vector<std::string>& rows) {
  std::string line;
  for (int column = 1; column <= 40; ++column) {
    const char32_t cell = PageCell(rows, 16, column);
    line += cell < 0x80 ? static_cast<char>(cell) : '?';
  }
  return line;
}

// The board as the solver takes it: letters as they are, '#' the blank.
std::string SolverBoard(const std::u32string& cells) {
  std::string board;
  for (char32_t cell : cells)
    board += cell == U'█' ? '#' : cell < 0x80 ? static_cast<char>(cell) : '?';
  return board;
}

// The puzzle on the screen: its clue on the message line, its answer's
// first five letters on the board, and a way from the board to the answer.
std::optional<std::pair<Puzzle, std::vector<Arrow>>> PuzzleShown(
    const std::vector<Puzzle>& puzzles, const std::vector<std::string>& rows) {
  const std::string message = MessageLine(rows);
  const std::string board = SolverBoard(Board(rows));
  for (const Puzzle& puzzle : puzzles) {
    if (puzzle.answer.size() != 6 || message.find(puzzle.clue) == std::string::npos) continue;
    if (std::optional<std::vector<Arrow>> arrows =
            Solve(board, puzzle.answer.substr(0, 5) + "#", '#')) {
      return std::make_pair(puzzle, *arrows);
    }
  }
  return std::nullopt;
}

TEST(PackagedGame, PlaysAPackagedPuzzleToTheSolvedBoardFromTheUnpackedRoot) {
  ASSERT_TRUE(std::filesystem::is_regular_file(kGame)) << kGame;
  const std::vector<Puzzle> puzzles = PackagedPuzzles();
  ASSERT_GT(puzzles.size(), 10u) << "the packaged tool lists too few packaged puzzles";

  TemporaryDirectory start;
  TemporaryDirectory files;
  TemporaryDirectory home;
  const std::string command = "cd " + Quote(start.Path().string()) +
                              " && env LANG=C.UTF-8 SDL_AUDIODRIVER=dummy " + OwnHome(home.Path()) +
                              " " + Quote(kGame.string()) + " --dir " +
                              Quote(files.Path().string()) + "; echo STATUS=$?; sleep 60";
  TmuxSession session(command, 80, 25);
  ReachStartPrompt(session);
  session.SendKeys({"F7"});

  std::optional<std::pair<Puzzle, std::vector<Arrow>>> shown;
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
    shown = PuzzleShown(puzzles, rows);
    return shown.has_value();
  })) << "no packaged puzzle's clue and board:\n"
      << Join(session.Capture());
  SCOPED_TRACE(shown->first.answer + ": " + shown->first.clue);

  // One beep for the solved board instead of the celebration's twenty
  // seconds.
  ASSERT_TRUE(SwitchNoiseOff(session)) << Join(session.Capture());
  const std::vector<Arrow>& arrows = shown->second;
  for (std::size_t made = 1; made <= arrows.size(); ++made) {
    session.SendKeys({ArrowKeyName(arrows[made - 1])});
    // The winning move goes straight on to the result.
    if (made == arrows.size()) break;
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      return CountField(rows) == CountText(static_cast<int>(made));
    })) << "move "
        << made << " not counted:\n"
        << Join(session.Capture());
  }
  ASSERT_TRUE(WaitForQuestion(session, std::chrono::seconds(60))) << Join(session.Capture());
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());

  // The game wrote its built-in puzzles into the folder it was given: the
  // same set as the package's file.
  EXPECT_EQ(ReadFile(files.Path() / "qelvtar.rnd"), ReadFile(kPuzzleSet));
  EXPECT_TRUE(std::filesystem::is_empty(start.Path()));
}

}  // namespace
}  // namespace talvorin::testing
