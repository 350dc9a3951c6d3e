// Bad files, met the way a player meets them: the whole program from its
// start, through the title and the scramble to the play page, a few keys and
// Esc. Every file either plays as the game means it to or ends the program
// with one line; nothing crashes or hangs, the puzzle file is never written
// and a record file changes only when a record is reset or beaten.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/program_end.h"
#include "console/record_files.h"
#include "features/puzzle_file/puzzle_file.h"
#include "flow/startup.h"
#include "tests/support/board_solver.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kBlock = '\xDB';
constexpr int kCellRows[6] = {9, 9, 9, 11, 11, 11};
constexpr int kCellColumns[6] = {18, 20, 22, 18, 20, 22};

// The cell the key loop moves letters into: the one left of the cursor.
int CursorCell(const GameWorld& world) {
  int row = world.console.CursorRow() == kCellRows[0] ? 0 : 1;
  int column = (world.console.CursorColumn() - 1 - kCellColumns[0]) / 2;
  return row * 3 + column;
}

// One arrow as the key loop plays it on a board whose moving blank is cell
// `blank` (there may be more cells that look blank): nothing when refused.
std::optional<std::pair<std::string, int>> Slide(const std::string& board, int blank, Arrow arrow) {
  int row = blank / 3;
  int column = blank % 3;
  int source = -1;
  switch (arrow) {
    case Arrow::Down:
      source = row == 1 ? blank - 3 : -1;
      break;
    case Arrow::Up:
      source = row == 0 ? blank + 3 : -1;
      break;
    case Arrow::Right:
      source = column > 0 ? blank - 1 : -1;
      break;
    case Arrow::Left:
      source = column < 2 ? blank + 1 : -1;
      break;
  }
  if (source < 0) return std::nullopt;
  std::string next = board;
  std::swap(next[static_cast<std::size_t>(blank)], next[static_cast<std::size_t>(source)]);
  return std::make_pair(next, source);
}

// What a file of the folder is: its bytes, or what stands in for them.
std::string Snapshot(const TemporaryFolder& folder, const std::string& name) {
  fs::path path = folder.Path() / name;
  if (fs::is_symlink(path)) return "<link to " + fs::read_symlink(path).string() + ">";
  if (fs::is_directory(path)) return "<directory>";
  if (fs::is_fifo(path)) return "<named pipe>";
  if (!fs::exists(path)) return "<missing>";
  return folder.ReadFile(name);
}

// Every name in the folder, links and hidden names included.
std::set<std::string> NamesIn(const TemporaryFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Repeat(const std::string& bytes, std::size_t length) {
  std::string out;
  while (out.size() < length) out += bytes;
  out.resize(length);
  return out;
}

std::string Bytes(int first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(first + i);
  return out;
}

const std::string kPlanet = PuzzleRecord("PLANET", "Earth or Mars");
const std::string kMoveResetBytes = "\xE7\x03 ";
const std::string kSpeedResetBytes = "59:59";

// What the player does on the play page.
enum class Play {
  Moves,           // a refused arrow, then up to six moves that solve nothing
  ResetThenMoves,  // F10 first
  ResetThenSolve,  // F10, then the board solved and Esc at the question
};

// How the run ends.
enum class Outcome {
  Plays,          // reaches the play page and ends with Esc, status 0
  NoPuzzles,      // start-up ends: the puzzle file counts nothing
  LinkToNothing,  // start-up ends: the puzzle file's name leads to no file
  FileFailure,    // start-up ends: the puzzle file cannot be opened
  NotReady,       // a record write shows DISK NOT READY and waits for Return
};

// What the record files hold afterwards, from what they held before.
enum class Records {
  Unchanged,
  Reset,  // the first record of each replaced by the reset values
  Saved,  // the first record of each replaced by the records just set
};

struct BadFileCase {
  const char* name;
  std::function<void(const TemporaryFolder&)> prepare;
  Play play;
  Outcome outcome;
  int puzzle_count;  // for Plays and NotReady
  Records records;
  const char* moves_box = nullptr;  // the RECORDS box's moves, when checked
};

void PuzzleFile(const TemporaryFolder& folder, const std::string& bytes) {
  folder.WriteFile("qelvtar.rnd", bytes);
  folder.WriteFile("qelvtar.spd", "");
  folder.WriteFile("qelvtar.mov", "");
}

std::function<void(const TemporaryFolder&)> WithPuzzles(std::string bytes) {
  return [bytes](const TemporaryFolder& folder) { PuzzleFile(folder, bytes); };
}

std::function<void(const TemporaryFolder&)> WithRecords(std::string speed, std::string moves) {
  return [speed, moves](const TemporaryFolder& folder) {
    folder.WriteFile("qelvtar.rnd", kPlanet);
    folder.WriteFile("qelvtar.spd", speed);
    folder.WriteFile("qelvtar.mov", moves);
  };
}

std::function<void(const TemporaryFolder&)> WithLinks(const char* speed, const char* moves) {
  return [speed, moves](const TemporaryFolder& folder) {
    folder.WriteFile("qelvtar.rnd", kPlanet);
    folder.WriteFile("qelvtar.spd", "");
    folder.WriteFile("qelvtar.mov", "");
    for (auto [name, target] : {std::pair{"qelvtar.spd", speed}, std::pair{"qelvtar.mov", moves}}) {
      if (target == nullptr) continue;
      fs::remove(folder.Path() / name);
      fs::create_symlink(target, folder.Path() / name);
    }
  };
}

const std::vector<BadFileCase>& Cases() {
  static const std::vector<BadFileCase> cases = {
      {"PuzzleFileMissingIsCreatedFromTheBuiltInSet",
       [](const TemporaryFolder& folder) {
         folder.WriteFile("qelvtar.spd", "");
         folder.WriteFile("qelvtar.mov", "");
       },
       Play::Moves, Outcome::Plays, 371, Records::Unchanged},
      {"PuzzleFileEmpty", WithPuzzles(""), Play::Moves, Outcome::NoPuzzles, 0, Records::Unchanged},
      {"PuzzleFileOfOneByte", WithPuzzles("P"), Play::Moves, Outcome::NoPuzzles, 0,
       Records::Unchanged},
      {"PuzzleFileOf25Bytes", WithPuzzles(kPlanet.substr(0, 25)), Play::Moves, Outcome::Plays, 1,
       Records::Unchanged},
      {"PuzzleFileOf26Bytes", WithPuzzles(kPlanet), Play::Moves, Outcome::Plays, 1,
       Records::Unchanged},
      {"PuzzleFileOf27Bytes", WithPuzzles(Repeat(kPlanet, 27)), Play::Moves, Outcome::Plays, 1,
       Records::Unchanged},
      {"PuzzleFileOf38Bytes", WithPuzzles(Repeat(kPlanet, 38)), Play::Moves, Outcome::Plays, 1,
       Records::Unchanged},
      {"PuzzleFileOf39BytesRoundsHalfToTwo", WithPuzzles(Repeat(kPlanet, 39)), Play::Moves,
       Outcome::Plays, 2, Records::Unchanged},
      {"PuzzleFileOf65BytesRoundsHalfToTwo", WithPuzzles(Repeat(kPlanet, 65)), Play::Moves,
       Outcome::Plays, 2, Records::Unchanged},
      {"PuzzleFileOf66Bytes", WithPuzzles(Repeat(kPlanet, 66)), Play::Moves, Outcome::Plays, 3,
       Records::Unchanged},
      {"PuzzleFileOverTheMaximumPlaysItsFirstPuzzles",
       WithPuzzles(Repeat(kPlanet, 26 * 32767 + 26)), Play::Moves, Outcome::Plays, 32767,
       Records::Unchanged},
      {"PuzzlesOfZeroBytes", WithPuzzles(std::string(52, '\0')), Play::Moves, Outcome::Plays, 2,
       Records::Unchanged},
      {"PuzzleOfControlCharacters", WithPuzzles(Bytes(1, 26)), Play::Moves, Outcome::Plays, 1,
       Records::Unchanged},
      {"PuzzlesOfBytesAbove127", WithPuzzles(Bytes(128, 26) + Bytes(230, 26)), Play::Moves,
       Outcome::Plays, 2, Records::Unchanged},
      {"BlockInTheAnswerGivesTwoBlanks",
       WithPuzzles(PuzzleRecord(std::string("PL") + kBlock + "NET", "two blanks")), Play::Moves,
       Outcome::Plays, 1, Records::Unchanged},
      {"CheckMarkInTheAnswer",
       WithPuzzles(PuzzleRecord("PLA\xFB"
                                "ET",
                                "check mark")),
       Play::Moves, Outcome::Plays, 1, Records::Unchanged},
      {"AnswerOfBlocksOnly", WithPuzzles(PuzzleRecord(std::string(6, kBlock), "all blank")),
       Play::Moves, Outcome::Plays, 1, Records::Unchanged},
      {"AnswerOfBlocksAfterOneLetterLeavesTheWalkStuck",
       WithPuzzles(PuzzleRecord("\xDF" + std::string(5, kBlock), "stuck")), Play::Moves,
       Outcome::Plays, 1, Records::Unchanged},
      {"PuzzleFileIsADanglingLink",
       [](const TemporaryFolder& folder) {
         fs::create_symlink("target", folder.Path() / "qelvtar.rnd");
         folder.WriteFile("qelvtar.spd", "");
         folder.WriteFile("qelvtar.mov", "");
       },
       Play::Moves, Outcome::LinkToNothing, 0, Records::Unchanged},
      {"PuzzleFileIsANamedPipe",
       [](const TemporaryFolder& folder) {
         ASSERT_EQ(mkfifo((folder.Path() / "qelvtar.rnd").c_str(), 0644), 0);
         folder.WriteFile("qelvtar.spd", "");
         folder.WriteFile("qelvtar.mov", "");
       },
       Play::Moves, Outcome::NoPuzzles, 0, Records::Unchanged},
      {"PuzzleFileIsADirectory",
       [](const TemporaryFolder& folder) {
         fs::create_directory(folder.Path() / "qelvtar.rnd");
         folder.WriteFile("qelvtar.spd", "");
         folder.WriteFile("qelvtar.mov", "");
       },
       Play::Moves, Outcome::FileFailure, 0, Records::Unchanged},
      {"RecordFilesEmpty", WithRecords("", ""), Play::Moves, Outcome::Plays, 1, Records::Unchanged,
       "    0"},
      {"RecordFilesShort", WithRecords("0:", "\x07"), Play::Moves, Outcome::Plays, 1,
       Records::Unchanged, "    7"},
      {"RecordFilesShortAfterAReset", WithRecords("0", "\x07\x01"), Play::ResetThenMoves,
       Outcome::Plays, 1, Records::Reset, "  999"},
      {"RecordFilesLongKeepTheirTailsThroughResetAndSave",
       WithRecords(Repeat("12:34abcdefgh", 100), Repeat(std::string("\x10\x00xyz", 5), 100)),
       Play::ResetThenSolve, Outcome::Plays, 1, Records::Saved},
      {"RecordFilesFullOf0xFF", WithRecords(std::string(5, '\xFF'), std::string(3, '\xFF')),
       Play::Moves, Outcome::Plays, 1, Records::Unchanged, "   -1"},
      {"RecordFilesLinkedToDevNullTakeAReset", WithLinks("/dev/null", "/dev/null"),
       Play::ResetThenMoves, Outcome::Plays, 1, Records::Reset, "  999"},
      {"MovesFileLinkedToDevFullReadsZero", WithLinks(nullptr, "/dev/full"), Play::Moves,
       Outcome::Plays, 1, Records::Unchanged, "    0"},
      {"SpeedFileLinkedToDevFullAsksForTheDisk", WithLinks("/dev/full", nullptr),
       Play::ResetThenMoves, Outcome::NotReady, 1, Records::Unchanged},
  };
  return cases;
}

// What the run showed and how it ended.
struct Observed {
  bool reached_play = false;
  bool reached_end_check = false;
  std::string board_at_start;
  std::string expected_board;  // the board once the planned moves are played
  int expected_blank = -1;
  int planned_moves = 0;
  std::string board_at_end;
  int blank_at_end = -1;
  int moves_at_end = -1;
  std::string row_one;
  std::string moves_box;
  int status = -2;  // -1 when the script ran out
  std::string message;
  std::string failing_file;
};

// Plans a refused arrow and then up to six arrows that keep the board
// unsolved, types them and predicts the board they leave.
void PlanMoves(GameWorld& world, Observed& seen) {
  std::string board = BoardOnScreen(world.console);
  int blank = CursorCell(world);
  const Arrow arrows[] = {Arrow::Up, Arrow::Left, Arrow::Down, Arrow::Right};
  for (Arrow arrow : arrows) {
    if (!Slide(board, blank, arrow)) {
      world.face.Type(ArrowKey(arrow));
      world.face.Wait(0.5);
      break;
    }
  }
  for (int step = 0; step < 6; ++step) {
    bool moved = false;
    for (int k = 0; k < 4 && !moved; ++k) {
      Arrow arrow = arrows[(step + k) % 4];
      auto next = Slide(board, blank, arrow);
      if (!next || next->first == world.game.puzzle.SolvedBoard) continue;
      board = next->first;
      blank = next->second;
      world.face.Type(ArrowKey(arrow));
      world.face.Wait(0.5);
      ++seen.planned_moves;
      moved = true;
    }
  }
  world.face.Wait(1);
  seen.expected_board = board;
  seen.expected_blank = blank;
}

Observed RunCase(GameWorld& world, const BadFileCase& test) {
  Observed seen;
  std::vector<std::function<void()>> stages;
  std::size_t next = 0;
  world.face.when_script_ends = [&] {
    if (next < stages.size()) stages[next++]();
  };
  world.face.Wait(0.5);
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Wait(30);
  stages.push_back([&] {
    world.face.Type(ExtendedKey(Scan::F7));
    world.face.Wait(2);
  });
  auto check = [&] {
    seen.reached_end_check = true;
    seen.board_at_end = BoardOnScreen(world.console);
    seen.blank_at_end = CursorCell(world);
    seen.moves_at_end = world.game.round.MoveCount;
    seen.row_one = RowText(world.console.Screen(), 0, 1);
    seen.moves_box = CellsText(world.console.Screen(), 0, 11, 3, 7);
    world.face.Type(OrdinaryKey(Key::Escape));
  };
  auto at_play = [&] {
    seen.reached_play = true;
    seen.board_at_start = BoardOnScreen(world.console);
  };
  auto reset = [&] {
    at_play();
    world.face.Type(ExtendedKey(Scan::F10));
    world.face.Wait(1);
  };
  switch (test.play) {
    case Play::Moves:
      stages.push_back([&] {
        at_play();
        PlanMoves(world, seen);
      });
      stages.push_back(check);
      break;
    case Play::ResetThenMoves:
      stages.push_back(reset);
      stages.push_back([&] { PlanMoves(world, seen); });
      stages.push_back(check);
      break;
    case Play::ResetThenSolve:
      stages.push_back(reset);
      stages.push_back([&] {
        std::optional<std::vector<Arrow>> arrows =
            Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, kBlock);
        ASSERT_TRUE(arrows.has_value());
        seen.planned_moves = static_cast<int>(arrows->size());
        for (Arrow arrow : *arrows) {
          world.face.Type(ArrowKey(arrow));
          world.face.Wait(0.5);
        }
        world.face.Wait(40);
      });
      stages.push_back([&] { world.face.Type(OrdinaryKey(Key::Escape)); });
      break;
  }

  try {
    RunProgram(world.game);
  } catch (const ProgramEnd& end) {
    seen.status = end.status;
    seen.message = end.message;
  } catch (const NoPuzzles& failure) {
    seen.status = 1;
    seen.message = failure.what();
  } catch (const FileFailure& failure) {
    seen.status = 1;
    seen.message = failure.what();
    seen.failing_file = failure.file;
  } catch (const ScriptEnded&) {
    seen.status = -1;
  }
  return seen;
}

std::string AfterRecordChange(const std::string& before, const std::string& head) {
  if (before.starts_with("<")) return before;  // a link keeps pointing where it did
  std::string after = before;
  if (after.size() < head.size()) after.resize(head.size(), '\0');
  after.replace(0, head.size(), head);
  return after;
}

TEST(BadFiles, EachPlaysOrEndsWithOneLineAndWritesOnlyWhatItShould) {
  for (const BadFileCase& test : Cases()) {
    SCOPED_TRACE(test.name);
    GameWorld world;
    test.prepare(world.folder);
    const std::string puzzles_before = Snapshot(world.folder, "qelvtar.rnd");
    const std::string speed_before = Snapshot(world.folder, "qelvtar.spd");
    const std::string moves_before = Snapshot(world.folder, "qelvtar.mov");
    std::set<std::string> names_after = NamesIn(world.folder);
    names_after.insert({"qelvtar.rnd", "qelvtar.spd", "qelvtar.mov"});

    Observed seen = RunCase(world, test);

    EXPECT_EQ(seen.message.find('\n'), std::string::npos) << seen.message;
    switch (test.outcome) {
      case Outcome::Plays:
        EXPECT_EQ(seen.status, 0) << seen.message;
        EXPECT_TRUE(seen.reached_play);
        EXPECT_EQ(world.game.puzzle_cycle.PuzzleCount, test.puzzle_count);
        EXPECT_GE(world.game.puzzle.PuzzleNumber, 1);
        EXPECT_LE(world.game.puzzle.PuzzleNumber, test.puzzle_count);
        break;
      case Outcome::NoPuzzles:
        EXPECT_EQ(seen.status, 1);
        EXPECT_EQ(seen.message, "qelvtar.rnd holds no puzzles");
        EXPECT_FALSE(seen.reached_play);
        break;
      case Outcome::LinkToNothing:
        EXPECT_EQ(seen.status, 1);
        EXPECT_EQ(seen.message, "qelvtar.rnd is a link to a missing file");
        EXPECT_FALSE(seen.reached_play);
        break;
      case Outcome::FileFailure:
        EXPECT_EQ(seen.status, 1);
        EXPECT_EQ(seen.failing_file, "qelvtar.rnd");
        EXPECT_TRUE(seen.message.starts_with("qelvtar.rnd: ")) << seen.message;
        EXPECT_FALSE(seen.reached_play);
        break;
      case Outcome::NotReady:
        EXPECT_EQ(seen.status, -1) << "the prompt waits for Return";
        EXPECT_TRUE(seen.reached_play);
        EXPECT_NE(seen.row_one.find("DISK NOT READY"), std::string::npos) << seen.row_one;
        break;
    }

    // Moves that were played went where the key loop sends them.
    if (test.outcome == Outcome::Plays && test.play != Play::ResetThenSolve) {
      EXPECT_TRUE(seen.reached_end_check);
      EXPECT_EQ(seen.moves_at_end, seen.planned_moves);
      EXPECT_EQ(Utf8(seen.board_at_end), Utf8(seen.expected_board))
          << "from " << Utf8(seen.board_at_start);
      EXPECT_EQ(seen.blank_at_end, seen.expected_blank);
      if (test.moves_box != nullptr) {
        EXPECT_EQ(seen.moves_box, test.moves_box);
      }
    }
    if (test.play == Play::ResetThenSolve) {
      EXPECT_EQ(world.game.records.MoveRecord, seen.planned_moves);
      EXPECT_TRUE(world.game.records.SpeedRecord.starts_with("00:"))
          << world.game.records.SpeedRecord;
    }

    // The puzzle file is never written; a missing one is created once.
    if (puzzles_before == "<missing>") {
      EXPECT_EQ(Snapshot(world.folder, "qelvtar.rnd").size(), 371u * 26u);
    } else {
      EXPECT_EQ(Snapshot(world.folder, "qelvtar.rnd"), puzzles_before);
    }
    std::string speed_after = speed_before;
    std::string moves_after = moves_before;
    if (test.records == Records::Reset) {
      speed_after = AfterRecordChange(speed_before, kSpeedResetBytes);
      moves_after = AfterRecordChange(moves_before, kMoveResetBytes);
    } else if (test.records == Records::Saved) {
      speed_after = AfterRecordChange(speed_before, world.game.records.SpeedRecord);
      moves_after =
          AfterRecordChange(moves_before, MovesRecordBytes(world.game.records.MoveRecord));
    }
    EXPECT_EQ(Snapshot(world.folder, "qelvtar.spd"), speed_after);
    EXPECT_EQ(Snapshot(world.folder, "qelvtar.mov"), moves_after);
    // Nothing but the game's three files is ever created, through a link
    // or beside it.
    EXPECT_EQ(NamesIn(world.folder), names_after);
  }
}

// The puzzle file cut short in place (as `cp` or a shell redirection over
// it would) while the first game's question waits, so that the next game's
// puzzle has lost bytes it had at start-up: the game ends with one line
// instead of playing a board of zero bytes.
TEST(BadFiles, APuzzleFileCutShortUnderTheRunEndsTheProgram) {
  for (int left : {0, 13, 25}) {
    SCOPED_TRACE(std::to_string(left) + " bytes of the next puzzle left");
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", kPlanet + PuzzleRecord("BRIDGE", "It spans a river"));
    std::vector<std::function<void()>> stages;
    std::size_t next = 0;
    world.face.when_script_ends = [&] {
      if (next < stages.size()) stages[next++]();
    };
    world.face.Wait(0.5);
    world.face.Type(OrdinaryKey(Key::Escape));
    world.face.Wait(30);
    stages.push_back([&] {
      world.face.Type(ExtendedKey(Scan::F7));
      world.face.Wait(2);
    });
    stages.push_back([&] {
      std::optional<std::vector<Arrow>> arrows =
          Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, kBlock);
      ASSERT_TRUE(arrows.has_value());
      for (Arrow arrow : *arrows) {
        world.face.Type(ArrowKey(arrow));
        world.face.Wait(0.5);
      }
      world.face.Wait(40);
    });
    stages.push_back([&] {
      // A cycle of two: the next game plays the other puzzle.
      const int next_puzzle = 3 - world.game.puzzle.PuzzleNumber;
      const off_t cut_to = (next_puzzle - 1) * 26 + left;
      ASSERT_EQ(truncate((world.folder.Path() / "qelvtar.rnd").c_str(), cut_to), 0);
      world.face.Type(OrdinaryKey(Key::Return));
      world.face.Wait(30);
    });
    // Reached only when the next game got as far as its start prompt.
    std::string start_prompt;
    stages.push_back([&] { start_prompt = CellsText(world.console.Screen(), 0, 16, 11, 30); });

    std::string error_row;
    world.face.on_show = [&](const ScreenModel& screen) {
      std::string row = RowText(screen, 0, 1);
      if (row.find("UNDEFINED ERROR") != std::string::npos) error_row = row;
    };
    int status = -2;
    std::string message;
    try {
      RunProgram(world.game);
    } catch (const ProgramEnd& end) {
      status = end.status;
      message = end.message;
    } catch (const ScriptEnded&) {
      status = -1;
    }
    EXPECT_EQ(status, 1) << "the next game began: " << Utf8(start_prompt);
    EXPECT_NE(message.find("(error 75)"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_NE(error_row, "");
    EXPECT_EQ(start_prompt, "");
  }
}

// A write refused by the file-size limit (with SIGXFSZ ignored, as the
// terminal face has it) while the built-in puzzles are created: start-up
// ends with one line and leaves no temporary file behind. The limit binds
// the whole process, so the start-up runs in a child of its own.
TEST(BadFiles, AFileSizeLimitWhileCreatingThePuzzleFileEndsStartUpCleanly) {
  GameWorld world;
  int message_pipe[2];
  ASSERT_EQ(pipe(message_pipe), 0) << std::strerror(errno);
  pid_t child = fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    close(message_pipe[0]);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;  // well under the built-in set's bytes
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    std::string report;
    int status = 0;
    try {
      StartUp(world.game);
      report = "started";
    } catch (const FileFailure& failure) {
      report = std::string(failure.what()) + "|" + std::to_string(failure.error_number);
      status = 1;
    } catch (const std::exception& failure) {
      report = failure.what();
      status = 2;
    }
    if (write(message_pipe[1], report.data(), report.size()) < 0) _exit(4);
    _exit(status);
  }
  close(message_pipe[1]);
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = read(message_pipe[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  close(message_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << report;
  EXPECT_EQ(report,
            "qelvtar.rnd: " + std::string(std::strerror(EFBIG)) + "|" + std::to_string(EFBIG));
  // The record files were created empty first; nothing else is left.
  EXPECT_EQ(NamesIn(world.folder), std::set<std::string>({"qelvtar.mov", "qelvtar.spd"}));
}

}  // namespace
}  // namespace talvorin::testing
