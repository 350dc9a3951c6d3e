// Whole games through the in-memory console, played to the end the way a
// player would: the board is read off the screen and solved, then the result
// screen, the record files and the next game are checked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/program_end.h"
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
  // Solves the board on the screen, a move every `pace` seconds.
  void SolveBoard(double pace = 0.5) {
    std::optional<std::vector<Arrow>> arrows =
        Solve(BoardOnScreen(world_.console), world_.game.SolvedBoard, '\xDB');
    ASSERT_TRUE(arrows.has_value()) << Utf8(BoardOnScreen(world_.console));
    moves_ = static_cast<int>(arrows->size());
    for (Arrow arrow : *arrows) {
      world_.face.Type(ArrowKey(arrow));
      world_.face.Wait(pace);
    }
    world_.face.Wait(40);
  }
  int Moves() const { return moves_; }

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

 private:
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
  EXPECT_EQ(world.game.MoveCount, player.Moves());
  // Empty record files can be beaten by nothing: nothing was written.
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), "");
  EXPECT_EQ(world.folder.ReadFile("qelvtar.spd"), "");
  // Esc at the question cleared the page.
  EXPECT_EQ(RowText(world.console.Screen(), 0, 10), std::string(40, ' '));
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
  EXPECT_EQ(world.game.SpeedRecord, time);
  EXPECT_EQ(world.game.MoveRecord, player.Moves());
  // The next game starts without the title and shows the new records.
  EXPECT_FALSE(title_again);
  char expected_moves[8];
  std::snprintf(expected_moves, sizeof expected_moves, "%5d", player.Moves());
  EXPECT_EQ(moves_box, expected_moves);
  EXPECT_EQ(time_box, time);
  EXPECT_EQ(world.game.MoveCount, 0) << "a new game counts from 0";
}

TEST(WholeGame, ASolvedGamesRecordsAreMarkedUnsavedFromTheCelebrationUntilTheAnswer) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  Player player(world);
  player.StartFirstGame();
  player.Then([&] {
    world.face.Type(ExtendedKey(Scan::F10));
    world.face.Wait(1);
  });
  // What the game said, with the moves record on disk and the sounds heard
  // so far at each word.
  struct Word {
    bool unsaved;
    std::string moves_file;
    std::size_t sounds;
  };
  std::vector<Word> words;
  world.face.on_records_unsaved = [&](bool unsaved) {
    words.push_back({unsaved, world.folder.ReadFile("qelvtar.mov"), world.face.Sounds().size()});
  };
  std::size_t sounds_at_question = 0;
  player.Then([&] { player.SolveBoard(); });
  player.Then([&] {
    sounds_at_question = world.face.Sounds().size();
    world.face.Type(OrdinaryKey(Key::Escape));
  });
  EXPECT_EQ(player.Run(), 0);

  ASSERT_EQ(words.size(), 2u);
  // Before the celebration's first sound, and before anything is saved.
  EXPECT_TRUE(words[0].unsaved);
  EXPECT_EQ(words[0].moves_file, MovesRecordBytes(999));
  EXPECT_LT(words[0].sounds, sounds_at_question);
  // Once the question is answered, still before the saving.
  EXPECT_FALSE(words[1].unsaved);
  EXPECT_EQ(words[1].moves_file, MovesRecordBytes(999));
  EXPECT_EQ(words[1].sounds, sounds_at_question);
  EXPECT_EQ(world.folder.ReadFile("qelvtar.mov"), MovesRecordBytes(player.Moves()));
}

TEST(WholeGame, AGameEndedUnsolvedHasNoRecordsToMark) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  Player player(world);
  player.StartFirstGame();
  int words = 0;
  world.face.on_records_unsaved = [&](bool) { ++words; };
  player.Then([&] { world.face.Type(OrdinaryKey(Key::Escape)); });
  EXPECT_EQ(player.Run(), 0);
  EXPECT_EQ(words, 0);
}

TEST(WholeGame, AKeyTypedDuringTheCelebrationAnswersTheQuestion) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  Player player(world);
  player.StartFirstGame();
  int games_started = 0;
  player.Then([&] {
    std::optional<std::vector<Arrow>> arrows =
        Solve(BoardOnScreen(world.console), world.game.SolvedBoard, '\xDB');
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
  world.game.NoiseOption = kOptionOff;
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

}  // namespace
}  // namespace talvorin::testing
