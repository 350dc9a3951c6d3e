// Whole games through the in-memory console, played to the end the way a
// player would: the board is read off the screen and solved, then the result
// screen, the record files and the next game are checked; also two copies of
// the game in one folder, each finishing a game the other does not see.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "flow/new_game.h"
#include "flow/startup.h"
#include "tests/support/board_solver.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Drives the program from stage to stage: each stage runs when the script
// has been used up and types what comes next.
class Player {
 public:
  explicit Player(GameWorld& world) : world_(world) {
    world_.face.when_script_ends = [this] {
      if (next_ < stages_.size()) stages_[next_++]();
    };
  }
  void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }

  // Esc at the title and F7 at the prompt.
  void StartFirstGame() {
    world_.face.Wait(0.5);
    world_.face.Type(OrdinaryKey(Key::Escape));
    world_.face.Wait(30);
    Then([this] { StartKey(); });
  }
  void StartKey() {
    world_.face.Type(ExtendedKey(Scan::F7));
    world_.face.Wait(2);
  }
  struct Pacing {
    double pace;   // seconds between moves
    double think;  // seconds before the first move
    int at_least;  // moves, made up with a letter slid there and back
  };

  // Solves the board on the screen, a move every `pace` seconds.
  void SolveBoard(double pace = 0.5) { SolveBoard(Pacing{pace, 0, 0}); }
  void SolveBoard(const Pacing& pacing) {
    const std::string board = BoardOnScreen(world_.console);
    std::optional<std::vector<Arrow>> arrows = Solve(board, world_.game.puzzle.SolvedBoard, '\xDB');
    ASSERT_TRUE(arrows.has_value()) << Utf8(board);
    std::vector<Arrow> played;
    while (static_cast<int>(played.size() + arrows->size()) < pacing.at_least) {
      for (Arrow arrow : {Arrow::Up, Arrow::Down, Arrow::Left, Arrow::Right}) {
        std::optional<std::string> next = AfterArrow(board, '\xDB', arrow);
        if (!next || *next == world_.game.puzzle.SolvedBoard) continue;
        played.push_back(arrow);
        played.push_back(Opposite(arrow));
        break;
      }
    }
    played.insert(played.end(), arrows->begin(), arrows->end());
    moves_ = static_cast<int>(played.size());
    if (pacing.think > 0) world_.face.Wait(pacing.think);
    for (Arrow arrow : played) {
      world_.face.Type(ArrowKey(arrow));
      world_.face.Wait(pacing.pace);
    }
    world_.face.Wait(40);
  }
  int Moves() const { return moves_; }

  // For a copy whose start-up has run already: straight to the first
  // game's start key, as after the title.
  void StartWithoutTitle() {
    world_.face.Wait(30);
    Then([this] { StartKey(); });
  }

  // Runs the program until it ends; returns its exit status, or -1 when the
  // script ran out first.
  int Run() {
    try {
      RunProgram(world_.game);
    } catch (const ProgramEnd& end) {
      return end.status;
    } catch (const ScriptEnded&) {
    }
    return -1;
  }
  // The same for a copy whose start-up and title are behind it.
  int RunGames() {
    try {
      for (;;) NewGame(world_.game);
    } catch (const ProgramEnd& end) {
      return end.status;
    } catch (const ScriptEnded&) {
    }
    return -1;
  }

 private:
  static Arrow Opposite(Arrow arrow) {
    switch (arrow) {
      case Arrow::Up:
        return Arrow::Down;
      case Arrow::Down:
        return Arrow::Up;
      case Arrow::Left:
        return Arrow::Right;
      case Arrow::Right:
        return Arrow::Left;
    }
    return arrow;
  }

  GameWorld& world_;
  std::vector<std::function<void()>> stages_;
  std::size_t next_ = 0;
  int moves_ = 0;
};

std::string PlanetFile() {
  return PuzzleRecord("PLANET", "Earth or Mars");
}

TEST(WholeGame, FirstRunSolvedShowsWellDoneAndWritesNoRecord) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  Player player(world);
  player.StartFirstGame();
  std::vector<std::string> result;
  player.Then([&] { player.SolveBoard(); });
  player.Then([&] {
    for (int row = 1; row <= 25; ++row) result.push_back(RowText(world.console.Screen(), 0, row));
    world.face.Type(OrdinaryKey(Key::Escape));
  });
  EXPECT_EQ(player.Run(), 0);

  ASSERT_EQ(result.size(), 25u);
  EXPECT_NE(result[8].find("███████████"), std::string::npos) << result[8];
  EXPECT_NE(result[9].find(" WELL DONE "), std::string::npos) << result[9];
  std::string moves = " " + std::to_string(player.Moves()) + " ";
  EXPECT_NE(result[12].find("That took you" + moves + "moves."), std::string::npos) << result[12];
  EXPECT_NE(result[14].find("TIME :00:"), std::string::npos) << result[14];
  EXPECT_EQ(world.game.round.MoveCount, player.Moves());
  // Empty record files can be beaten by nothing: nothing was written.
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), "");
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "");
  // Esc at the question cleared the page.
  EXPECT_EQ(RowText(world.console.Screen(), 0, 10), std::string(40, ' '));
}

TEST(WholeGame, TheFirstGameInANewFolderSetsBothRecords) {
  GameWorld world;  // an empty folder: the built-in puzzles are played
  Player player(world);
  player.StartFirstGame();
  std::string moves_box;
  std::string time_box;
  std::vector<std::string> result;
  player.Then([&] {
    const ScreenModel& screen = world.console.Screen();
    moves_box = CellsText(screen, 0, 11, 3, 7);
    time_box = CellsText(screen, 0, 16, 3, 7);
    player.SolveBoard();
  });
  player.Then([&] {
    for (int row = 1; row <= 25; ++row) result.push_back(RowText(world.console.Screen(), 0, row));
    world.face.Type(OrdinaryKey(Key::Escape));
  });
  EXPECT_EQ(player.Run(), 0);

  EXPECT_EQ(moves_box, "  999");
  EXPECT_EQ(time_box, "59:59");
  ASSERT_EQ(result.size(), 25u);
  EXPECT_NE(result[5].find("  YOU HOLD TWO RECORDS  "), std::string::npos) << result[5];
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(player.Moves()));
  std::string time = world.folder.ReadFile("qelvtar.spd");
  ASSERT_EQ(time.size(), 5u);
  EXPECT_EQ(time.substr(0, 3), "00:");
  EXPECT_EQ(world.game.records.SpeedRecord, time);
}

TEST(WholeGame, AfterAResetBothRecordsAreSetAndPlayAgainShowsThem) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  Player player(world);
  player.StartFirstGame();
  player.Then([&] {
    world.face.Type(ExtendedKey(Scan::F10));
    world.face.Wait(1);
  });
  std::vector<std::string> result;
  player.Then([&] { player.SolveBoard(); });
  player.Then([&] {
    for (int row = 1; row <= 25; ++row) result.push_back(RowText(world.console.Screen(), 0, row));
    world.face.Type(OrdinaryKey(Key::Return));
    world.face.Wait(30);
  });
  std::string moves_box;
  std::string time_box;
  bool title_again = false;
  player.Then([&] {
    const ScreenModel& screen = world.console.Screen();
    moves_box = CellsText(screen, 0, 11, 3, 7);
    time_box = CellsText(screen, 0, 16, 3, 7);
    title_again = screen.Columns() == 80;
    world.face.Type(OrdinaryKey(Key::Escape));  // beeps at the prompt
  });
  EXPECT_EQ(player.Run(), -1);

  ASSERT_EQ(result.size(), 25u);
  EXPECT_NE(result[5].find("  YOU HOLD TWO RECORDS  "), std::string::npos) << result[5];
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(player.Moves()));
  std::string time = world.folder.ReadFile("qelvtar.spd");
  ASSERT_EQ(time.size(), 5u);
  EXPECT_EQ(time.substr(0, 3), "00:");
  EXPECT_EQ(world.game.records.SpeedRecord, time);
  EXPECT_EQ(world.game.records.MoveRecord, player.Moves());
  // The next game starts without the title and shows the new records.
  EXPECT_FALSE(title_again);
  char expected_moves[8];
  std::snprintf(expected_moves, sizeof expected_moves, "%5d", player.Moves());
  EXPECT_EQ(moves_box, expected_moves);
  EXPECT_EQ(time_box, time);
  EXPECT_EQ(world.game.round.MoveCount, 0) << "a new game counts from 0";
}

// Where the player closes the window in a first game played to its end.
enum class CloseAt { Title, Play, Celebration, ResultScreen, Question, DiskPromptWhileSaving };

struct CloseCase {
  const char* name;
  CloseAt at;
  bool records_saved;  // the solved game's records are in the files after the end
};

TEST(WholeGame, AClosedWindowEndsTheProgramSavingOnlyASolvedGamesRecords) {
  const CloseCase kCases[] = {
      {"at the title", CloseAt::Title, false},
      {"during play", CloseAt::Play, false},
      {"during the celebration", CloseAt::Celebration, true},
      {"on the result screen, while a refused key beeps", CloseAt::ResultScreen, true},
      {"at the play-again question", CloseAt::Question, true},
      {"at the DISK NOT READY prompt of the saving after Esc", CloseAt::DiskPromptWhileSaving,
       false},
  };
  for (const CloseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", PlanetFile());
    world.folder.WriteFile("qelvtar.mov", MovesRecordBytes(999));
    world.folder.WriteFile("qelvtar.spd", "59:59");
    Player player(world);
    // What the player saw before the close: the result screen, the
    // DISK NOT READY prompt (where the player closes the window).
    bool result_shown = false;
    bool prompt_shown = false;
    world.face.on_show = [&](const ScreenModel& screen) {
      const int page = screen.VisiblePage();
      if (RowText(screen, page, 22).find("Esc to QUIT") != std::string::npos) result_shown = true;
      if (RowText(screen, page, 1).find("DISK NOT READY") != std::string::npos) {
        prompt_shown = true;
        if (c.at == CloseAt::DiskPromptWhileSaving) world.face.CloseWindow();
      }
    };
    if (c.at == CloseAt::Title) {
      world.face.Wait(0.5);
      world.face.CloseWindow();
    } else {
      player.StartFirstGame();
    }
    if (c.at == CloseAt::Play) player.Then([&] { world.face.CloseWindow(); });
    int moves = 0;
    player.Then([&] {
      if (c.at != CloseAt::Celebration) {
        player.SolveBoard();
        moves = player.Moves();
        return;
      }
      // The celebration's tones take some twenty seconds after the last
      // move; two seconds in, it is still on.
      std::optional<std::vector<Arrow>> arrows =
          Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, '\xDB');
      ASSERT_TRUE(arrows.has_value());
      for (Arrow arrow : *arrows) {
        world.face.Type(ArrowKey(arrow));
        world.face.Wait(0.5);
      }
      moves = static_cast<int>(arrows->size());
      world.face.Wait(2);
      world.face.CloseWindow();
    });
    player.Then([&] {
      switch (c.at) {
        case CloseAt::ResultScreen:
          world.face.Type("x");
          world.face.Wait(0.1);
          world.face.CloseWindow();
          break;
        case CloseAt::Question:
          world.face.Wait(3);
          world.face.CloseWindow();
          break;
        case CloseAt::DiskPromptWhileSaving:
          world.files.InjectFailure(FileOperation::Write, ENOSPC);
          world.face.Type(OrdinaryKey(Key::Escape));
          world.face.Wait(5);
          break;
        default:
          break;
      }
    });
    EXPECT_EQ(player.Run(), 0);
    EXPECT_TRUE(world.face.Closed());
    EXPECT_EQ(result_shown, c.at == CloseAt::ResultScreen || c.at == CloseAt::Question ||
                                c.at == CloseAt::DiskPromptWhileSaving);
    EXPECT_EQ(prompt_shown, c.at == CloseAt::DiskPromptWhileSaving);
    if (c.records_saved) {
      EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(moves));
      const std::string time = world.folder.ReadFile("qelvtar.spd");
      EXPECT_EQ(time.substr(0, 3), "00:") << time;
    } else {
      EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(999));
      EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "59:59");
    }
  }
}

TEST(WholeGame, AKeyTypedDuringTheCelebrationAnswersTheQuestion) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  Player player(world);
  player.StartFirstGame();
  int games_started = 0;
  player.Then([&] {
    std::optional<std::vector<Arrow>> arrows =
        Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, '\xDB');
    ASSERT_TRUE(arrows.has_value());
    for (Arrow arrow : *arrows) {
      world.face.Type(ArrowKey(arrow));
      world.face.Wait(0.5);
    }
    // A second into the celebration, long before the question.
    world.face.Wait(1);
    world.face.Type(OrdinaryKey(Key::Return));
    world.face.Wait(40);
  });
  player.Then([&] {
    // The Return started the next game at once: it waits at its prompt.
    const ScreenModel& screen = world.console.Screen();
    if (CellsText(screen, 0, 16, 11, 30) == " Type <F7> to start ") ++games_started;
  });
  EXPECT_EQ(player.Run(), -1);
  EXPECT_EQ(games_started, 1);
  int beeps = 0;
  for (const SoundRecord& sound : world.face.Sounds()) beeps += sound.beep ? 1 : 0;
  EXPECT_EQ(beeps, 0);
}

TEST(WholeGame, WithTheNoiseOffTheResultComesAtOnceAfterOneBeep) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  world.game.options.NoiseOption = kOptionOff;
  Player player(world);
  player.StartFirstGame();
  player.Then([&] { player.SolveBoard(); });
  std::vector<SoundRecord> end_sounds;
  player.Then([&] {
    end_sounds = world.face.Sounds();
    world.face.Type(OrdinaryKey(Key::Escape));
  });
  EXPECT_EQ(player.Run(), 0);
  // After the last click (the winning move makes none) only the clock's
  // quarter-minute tones may sound, then the one beep: no sweep at all.
  ASSERT_FALSE(end_sounds.empty());
  EXPECT_TRUE(end_sounds.back().beep);
  std::size_t last_click = 0;
  for (std::size_t i = 0; i < end_sounds.size(); ++i) {
    if (end_sounds[i].frequency == 50) last_click = i;
  }
  int others = 0;
  for (std::size_t i = last_click + 1; i + 1 < end_sounds.size(); ++i) {
    if (end_sounds[i].frequency != 300 && end_sounds[i].frequency != 600) ++others;
  }
  EXPECT_EQ(others, 0);
}

// Two copies of the game in one folder.

// Whether an open file of the record file apart from both copies gets its
// lock at once; it lets go again.
bool NobodyHoldsTheLock(const TemporaryFolder& folder, const std::string& name) {
  int descriptor = open((folder.Path() / name).c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0) << std::strerror(errno);
  bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  close(descriptor);
  return locked;
}

// What the record files hold before either copy starts.
enum class RecordsBefore { Reset, None };

// When copy A plays its game: after B's start-up and before B's game, or
// while B's play-again question waits with B's result screen shown.
enum class Order { AThenB, AWhileBAsks };

// The copy whose record a file holds at the end.
enum class Holder { A, B };

struct TwoCopiesCase {
  const char* name;
  RecordsBefore before;
  bool a_resets_first;  // F10 in A's game before its moves
  double a_pace, a_think;
  int a_at_least;
  double b_pace, b_think;
  int b_at_least;
  Order order;
  const char* b_heading;  // on B's result screen
  Holder moves_holder;
  Holder speed_holder;
};

void PrintTo(const TwoCopiesCase& row, std::ostream* out) {
  *out << row.name;
}

// The heading row of the result screen on the page: a record's, or the
// WELL DONE row.
std::string ResultHeading(const TextConsole& console) {
  const std::string record_row = RowText(console.Screen(), 0, 6);
  if (record_row.find("YOU HOLD") != std::string::npos) return record_row;
  return RowText(console.Screen(), 0, 10);
}

// A copy's solved game.
struct Finished {
  std::string heading;
  int moves = 0;
  std::string time;
};

class TwoCopiesTest : public ::testing::TestWithParam<TwoCopiesCase> {};

// No board needs more than 21 moves, so a copy that plays at least 22 is
// beaten on moves by any shortest solution.
TEST_P(TwoCopiesTest, TheFilesKeepTheBestGameAndEachScreenTellsTheTruth) {
  const TwoCopiesCase& row = GetParam();
  GameWorld world_a;
  GameWorld world_b(world_a, 10 * 3600.0 + 77);
  world_a.folder.WriteFile("qelvtar.rnd", PlanetFile());
  world_a.folder.WriteFile("qelvtar.spd", row.before == RecordsBefore::Reset ? "59:59" : "");
  world_a.folder.WriteFile("qelvtar.mov",
                           row.before == RecordsBefore::Reset ? MovesRecordBytes(999) : "");

  // B is started first and reads the records as they are now.
  StartUp(world_b.game);

  Player a(world_a);
  Finished finished_a;
  a.StartFirstGame();
  if (row.a_resets_first) {
    a.Then([&] {
      world_a.face.Type(ExtendedKey(Scan::F10));
      world_a.face.Wait(1);
    });
  }
  a.Then([&] { a.SolveBoard({row.a_pace, row.a_think, row.a_at_least}); });
  a.Then([&] {
    finished_a = {ResultHeading(world_a.console), a.Moves(), world_a.game.clock.TimeText};
    world_a.face.Type(OrdinaryKey(Key::Escape));
  });

  Player b(world_b);
  Finished finished_b;
  int a_status = -2;
  b.StartWithoutTitle();
  b.Then([&] { b.SolveBoard({row.b_pace, row.b_think, row.b_at_least}); });
  b.Then([&] {
    finished_b = {ResultHeading(world_b.console), b.Moves(), world_b.game.clock.TimeText};
    if (row.order == Order::AWhileBAsks) {
      // A lock kept here would stop A's saving for good.
      const bool free = NobodyHoldsTheLock(world_a.folder, "qelvtar.spd") &&
                        NobodyHoldsTheLock(world_a.folder, "qelvtar.mov");
      EXPECT_TRUE(free) << "B holds a lock while its question waits";
      if (free) a_status = a.Run();
    }
    world_b.face.Type(OrdinaryKey(Key::Escape));
  });

  if (row.order == Order::AThenB) a_status = a.Run();
  EXPECT_EQ(b.RunGames(), 0);
  EXPECT_EQ(a_status, 0);

  EXPECT_NE(finished_b.heading.find(row.b_heading), std::string::npos) << finished_b.heading;
  ASSERT_GT(finished_a.moves, 0);
  ASSERT_GT(finished_b.moves, 0);
  const Finished& moves_best = row.moves_holder == Holder::A ? finished_a : finished_b;
  const Finished& speed_best = row.speed_holder == Holder::A ? finished_a : finished_b;
  EXPECT_EQ(world_a.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(moves_best.moves))
      << "A " << finished_a.moves << " moves, B " << finished_b.moves;
  EXPECT_EQ(world_a.folder.ReadFile("qelvtar.spd"), speed_best.time)
      << "A " << finished_a.time << ", B " << finished_b.time;
  // B's next RECORDS box shows what the files hold.
  EXPECT_EQ(world_b.game.records.MoveRecord, moves_best.moves);
  EXPECT_EQ(world_b.game.records.SpeedRecord, speed_best.time);
  EXPECT_TRUE(NobodyHoldsTheLock(world_a.folder, "qelvtar.spd"));
  EXPECT_TRUE(NobodyHoldsTheLock(world_a.folder, "qelvtar.mov"));
}

INSTANTIATE_TEST_SUITE_P(
    Games, TwoCopiesTest,
    ::testing::Values(
        // A sets both records; B, started before, plays worse on both.
        TwoCopiesCase{"ABetterRecordOfTheOtherCopyStands", RecordsBefore::Reset, false, 0.5, 0, 0,
                      2.0, 0, 22, Order::AThenB, " WELL DONE ", Holder::A, Holder::A},
        // B started when there were no records; A resets and sets poor ones.
        TwoCopiesCase{"BeatingARecordTheOtherCopySetIsTold", RecordsBefore::None, true, 2.0, 0, 22,
                      0.5, 0, 0, Order::AThenB, "  YOU HOLD TWO RECORDS  ", Holder::B, Holder::B},
        // B beats A's moves but thinks a minute before its first move.
        TwoCopiesCase{"OnlyTheRecordBeatenIsClaimedAndWritten", RecordsBefore::Reset, false, 0.5, 0,
                      22, 0.5, 60, 0, Order::AThenB, " YOU HOLD THE MOVES RECORD ", Holder::B,
                      Holder::A},
        // B's screen was true when shown; A's better game, saved while B's
        // question waits, is not overwritten by B's saving.
        TwoCopiesCase{"ARecordSetWhileTheQuestionWaitsStands", RecordsBefore::Reset, false, 0.5, 0,
                      0, 2.0, 0, 22, Order::AWhileBAsks, "  YOU HOLD TWO RECORDS  ", Holder::A,
                      Holder::A}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace talvorin::testing
