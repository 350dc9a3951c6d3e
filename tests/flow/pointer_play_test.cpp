// Games played with the pointer, through the in-memory console: taps on the
// prompts, the legend and the tiles, strokes across the board, and the
// presses that stand for nothing (made where no key is read, on a page
// gone from view, or on a cell that is no key). Every place tapped is found
// on the screen the player sees.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_end.h"
#include "flow/startup.h"
#include "tests/support/board_solver.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// Where `text` first stands on the visible page.
std::optional<CellPlace> FindOnView(const ScreenModel& screen, std::string_view text) {
  for (int row = 1; row <= kRows; ++row) {
    std::string codes;
    for (int column = 1; column <= screen.Columns(); ++column) {
      codes += static_cast<char>(screen.CellAt(screen.VisiblePage(), row, column).code);
    }
    const std::size_t at = codes.find(text);
    if (at != std::string::npos) return CellPlace{row, static_cast<int>(at) + 1};
  }
  return std::nullopt;
}

// The tile an arrow moves into the blank of `board` (reading order).
CellPlace TileFor(const std::string& board, Arrow arrow) {
  const int blank = static_cast<int>(board.find('\xDB'));
  int from = blank;
  switch (arrow) {
    case Arrow::Up:
      from = blank + 3;
      break;
    case Arrow::Down:
      from = blank - 3;
      break;
    case Arrow::Left:
      from = blank + 1;
      break;
    case Arrow::Right:
      from = blank - 1;
      break;
  }
  const PagePlace place = kBoardCellPlaces[from];
  return CellPlace{place.row, place.column};
}

int Beeps(const MemoryFace& face) {
  int beeps = 0;
  for (const SoundRecord& sound : face.Sounds()) beeps += sound.beep ? 1 : 0;
  return beeps;
}

std::string PlanetFile() {
  return PuzzleRecord("PLANET", "Earth or Mars");
}

// Runs the program stage by stage: each stage runs when the script is used
// up and scripts what comes next.
class PointerPlayer {
 public:
  explicit PointerPlayer(GameWorld& world) : world_(world) {
    world_.face.when_script_ends = [this] {
      if (next_ < stages_.size()) stages_[next_++]();
    };
  }
  void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }

  // Taps `text` where the player sees it, `wait` seconds later.
  void TapText(std::string_view text, double wait = 0.5) {
    const std::optional<CellPlace> place = FindOnView(world_.console.Screen(), text);
    ASSERT_TRUE(place.has_value()) << "not on view: " << text;
    world_.face.Wait(wait);
    world_.face.Tap(*place);
  }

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
};

TEST(PointerPlay, AWholeGameIsPlayedWithTapsAlone) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  PointerPlayer player(world);
  int taps_on_tiles = 0;
  bool result_shown = false;
  player.Then([&] { player.TapText("Type the Esc key to begin"); });
  player.Then([&] { player.TapText("<F7>", 30); });
  player.Then([&] {
    std::string board = BoardOnScreen(world.console);
    std::optional<std::vector<Arrow>> arrows = Solve(board, world.game.puzzle.SolvedBoard, '\xDB');
    ASSERT_TRUE(arrows.has_value());
    ASSERT_FALSE(arrows->empty());
    for (Arrow arrow : *arrows) {
      world.face.Wait(0.5);
      world.face.Tap(TileFor(board, arrow));
      board = *AfterArrow(board, '\xDB', arrow);
      ++taps_on_tiles;
    }
    world.face.Wait(40);
  });
  player.Then([&] {
    result_shown = FindOnView(world.console.Screen(), "That took you").has_value();
    player.TapText("Esc to QUIT");
  });

  EXPECT_EQ(player.Run(), 0);
  EXPECT_TRUE(result_shown);
  EXPECT_EQ(world.game.round.MoveCount, taps_on_tiles);
  // Every tap was a key the page took: nothing was refused.
  EXPECT_EQ(Beeps(world.face), 0);
  EXPECT_TRUE(world.folder.Exists("qelvtar.mov"));
}

TEST(PointerPlay, StrokesAcrossTheBoardMoveATileTheWayTheyGo) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  PointerPlayer player(world);
  std::string expected;
  player.Then([&] { player.TapText("Type the Esc key to begin"); });
  player.Then([&] { player.TapText("<F7>", 30); });
  player.Then([&] {
    std::string board = BoardOnScreen(world.console);
    // Each stroke from the tile an arrow moves, two cells the arrow's way:
    // the finger drags the tile into the blank.
    for (Arrow arrow : {Arrow::Up, Arrow::Left, Arrow::Down, Arrow::Right}) {
      const std::optional<std::string> next = AfterArrow(board, '\xDB', arrow);
      if (!next) continue;
      const CellPlace from = TileFor(board, arrow);
      CellPlace to = from;
      if (arrow == Arrow::Up) to.row -= 2;
      if (arrow == Arrow::Down) to.row += 2;
      if (arrow == Arrow::Left) to.column -= 2;
      if (arrow == Arrow::Right) to.column += 2;
      world.face.Wait(0.5);
      world.face.Stroke(from, to);
      board = *next;
      if (board == world.game.puzzle.SolvedBoard) break;
    }
    expected = board;
    world.face.Wait(1);
  });

  player.Run();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(BoardOnScreen(world.console), expected);
  EXPECT_GT(world.game.round.MoveCount, 0);
}

TEST(PointerPlay, TwoQuickTapsOnTwoTilesMakeTheTwoMovesMeant) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  PointerPlayer player(world);
  std::string expected;
  player.Then([&] { player.TapText("Type the Esc key to begin"); });
  player.Then([&] { player.TapText("<F7>", 30); });
  player.Then([&] {
    const std::string board = BoardOnScreen(world.console);
    // Two moves in a row that do not undo each other; the second tile is
    // beside the blank only once the first has moved.
    for (Arrow first : {Arrow::Up, Arrow::Down, Arrow::Left, Arrow::Right}) {
      const std::optional<std::string> middle = AfterArrow(board, '\xDB', first);
      if (!middle) continue;
      for (Arrow second : {Arrow::Left, Arrow::Right, Arrow::Up, Arrow::Down}) {
        const std::optional<std::string> after = AfterArrow(*middle, '\xDB', second);
        if (!after || *after == board || *middle == world.game.puzzle.SolvedBoard) continue;
        // The second comes while the first move's tone still sounds: it
        // is read after that move, against the board it left.
        world.face.Wait(0.5);
        world.face.Tap(TileFor(board, first));
        world.face.Wait(0.05);
        world.face.Tap(TileFor(*middle, second));
        expected = *after;
        world.face.Wait(2);
        return;
      }
    }
  });

  player.Run();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(BoardOnScreen(world.console), expected);
  EXPECT_EQ(world.game.round.MoveCount, 2);
}

TEST(PointerPlay, ATapDuringTheCelebrationAnswersNothingUntilTheQuestionIsUp) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  PointerPlayer player(world);
  bool question_waited = false;
  // What the face is told while the celebration plays: that no key is read
  // and none is offered.
  double tapped_at = -1;
  bool question_up = false;
  std::vector<bool> offered_during_celebration;
  world.face.on_show = [&](const ScreenModel& screen) {
    if (tapped_at < 0 || world.face.Now() < tapped_at || question_up) return;
    if (FindOnView(screen, "Esc to QUIT")) {
      question_up = true;
      return;
    }
    offered_during_celebration.push_back(screen.Pointer().waiting ||
                                         !screen.Pointer().keys.empty());
  };
  player.Then([&] { player.TapText("Type the Esc key to begin"); });
  player.Then([&] { player.TapText("<F7>", 30); });
  player.Then([&] {
    std::optional<std::vector<Arrow>> arrows =
        Solve(BoardOnScreen(world.console), world.game.puzzle.SolvedBoard, '\xDB');
    ASSERT_TRUE(arrows.has_value());
    for (Arrow arrow : *arrows) {
      world.face.Type(ArrowKey(arrow));
      world.face.Wait(0.5);
    }
    // A second into the celebration, on the cells where the question's
    // "RETURN key to PLAY AGAIN" will stand.
    world.face.Wait(1);
    world.face.Tap({23, 10});
    tapped_at = world.face.Now() + 0.5 * static_cast<double>(arrows->size()) + 1;
    world.face.Wait(40);
  });
  player.Then([&] {
    // Still at the question, and nothing was refused.
    question_waited = FindOnView(world.console.Screen(), "RETURN key to PLAY AGAIN").has_value();
    EXPECT_EQ(Beeps(world.face), 0);
    // The same tap now that the question is up starts the next game.
    player.TapText("RETURN key to PLAY AGAIN");
    world.face.Wait(30);
  });
  player.Then(
      [&] { EXPECT_TRUE(FindOnView(world.console.Screen(), " Type <F7> to start ").has_value()); });

  EXPECT_EQ(player.Run(), -1);
  EXPECT_TRUE(question_waited);
  ASSERT_FALSE(offered_during_celebration.empty());
  EXPECT_EQ(offered_during_celebration,
            std::vector<bool>(offered_during_celebration.size(), false));
}

TEST(PointerPlay, APressMadeOnAPageNoLongerInViewStandsForNothing) {
  // Two Escs typed at the title: the second one reaches the start prompt,
  // which refuses it with a beep. Two taps on the title's prompt: the
  // second was made on the title, so the start prompt never sees it.
  struct Case {
    const char* name;
    bool tap;
    int beeps;
  } const cases[] = {{"typed", false, 1}, {"tapped", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", PlanetFile());
    PointerPlayer player(world);
    bool at_start_prompt = false;
    player.Then([&] {
      const std::optional<CellPlace> prompt =
          FindOnView(world.console.Screen(), "Type the Esc key to begin");
      ASSERT_TRUE(prompt.has_value());
      world.face.Wait(0.5);
      for (int i = 0; i < 2; ++i) {
        if (c.tap) {
          world.face.Tap(*prompt);
        } else {
          world.face.Type(OrdinaryKey(Key::Escape));
        }
      }
      world.face.Wait(30);
    });
    player.Then([&] { at_start_prompt = FindOnView(world.console.Screen(), "<F7>").has_value(); });
    player.Run();
    EXPECT_TRUE(at_start_prompt);
    EXPECT_EQ(Beeps(world.face), c.beeps);
  }
}

TEST(PointerPlay, DuringTheTimeOutATapAnywhereEndsItAsATypedSpaceDoes) {
  std::vector<std::vector<std::string>> heard;
  std::vector<int> counts;
  for (bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "tapped" : "typed");
    GameWorld world;
    world.folder.WriteFile("qelvtar.rnd", PlanetFile());
    PointerPlayer player(world);
    bool clock_blinked = false;
    player.Then([&] { player.TapText("Type the Esc key to begin"); });
    player.Then([&] { player.TapText("<F7>", 30); });
    player.Then([&] {
      world.face.Wait(1);
      world.face.Type(ExtendedKey(Scan::F9));
      world.face.Wait(3);
    });
    player.Then([&] {
      clock_blinked = world.console.Screen().CellAt(0, 12, 33).blink;
      if (tap) {
        world.face.Tap({1, 1});
      } else {
        world.face.Type(OrdinaryKey(' '));
      }
      world.face.Wait(2);
    });
    player.Run();
    EXPECT_TRUE(clock_blinked);
    // The pause is over: the clock no longer blinks.
    EXPECT_FALSE(world.console.Screen().CellAt(0, 12, 33).blink);
    heard.push_back(SoundsHeard(world.face));
    counts.push_back(world.game.round.MoveCount);
  }
  EXPECT_EQ(heard[1], heard[0]);
  EXPECT_EQ(counts[1], counts[0]);
}

// The keys each page offers a touch screen, and a press beside them.
TEST(PointerPlay, EachPageTellsItsKeysAndActsOnItsOwnCellsAlone) {
  GameWorld world;
  world.folder.WriteFile("qelvtar.rnd", PlanetFile());
  PointerPlayer player(world);
  const KeyText esc = OrdinaryKey(Key::Escape);
  const KeyText f1 = ExtendedKey(Scan::F1);
  const KeyText f2 = ExtendedKey(Scan::F2);
  struct Seen {
    std::string page;
    std::vector<KeyText> keys;
    bool waiting;
  };
  std::vector<Seen> seen;
  auto look = [&](std::string page) {
    seen.push_back({std::move(page), world.face.View().keys, world.face.View().waiting});
  };
  // The beeps heard after each press beside a page's keys.
  std::vector<int> beeps_after_blank_taps;
  player.Then([&] {
    look("title");
    // A cell of the title that is no key, then its prompt.
    world.face.Tap({2, 2});
    world.face.Wait(1);
    player.TapText("Type the Esc key to begin");
    world.face.Wait(30);
  });
  player.Then([&] {
    beeps_after_blank_taps.push_back(Beeps(world.face));
    look("start prompt");
    player.TapText("<F7>");
    world.face.Wait(2);
  });
  player.Then([&] {
    look("play");
    world.face.Tap({1, 1});
    world.face.Wait(1);
    player.TapText(" PEEK");
    world.face.Wait(2);
  });
  player.Then([&] {
    beeps_after_blank_taps.push_back(Beeps(world.face));
    look("peek");
    player.TapText("F1 = SEE next letter");
    world.face.Wait(2);
  });
  player.Then([&] {
    EXPECT_EQ(world.game.round.MoveCount, 10);
    player.TapText("F2 = RETURN");
    world.face.Wait(2);
  });
  player.Then([&] {
    player.TapText(" HELP");
    world.face.Wait(2);
  });
  player.Then([&] {
    look("first help page");
    player.TapText("Type the F1 key for more");
    world.face.Wait(2);
  });
  player.Then([&] {
    look("second help page");
    player.TapText("Type the F1 key to begin");
    world.face.Wait(2);
  });
  player.Then([&] {
    look("play again");
    player.TapText(" Esc ");
  });

  EXPECT_EQ(player.Run(), 0);
  const std::vector<KeyText> play_keys = {esc,
                                          f1,
                                          f2,
                                          ExtendedKey(Scan::F4),
                                          ExtendedKey(Scan::F5),
                                          ExtendedKey(Scan::F6),
                                          ExtendedKey(Scan::F9),
                                          ExtendedKey(Scan::F10),
                                          ExtendedKey(Scan::Left),
                                          ExtendedKey(Scan::Right),
                                          ExtendedKey(Scan::Up),
                                          ExtendedKey(Scan::Down)};
  const std::vector<Seen> expected = {
      {"title", {esc}, true},          {"start prompt", {ExtendedKey(Scan::F7)}, true},
      {"play", play_keys, true},       {"peek", {f1, f2}, true},
      {"first help page", {f1}, true}, {"second help page", {f1}, true},
      {"play again", play_keys, true},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].page);
    EXPECT_EQ(seen[i].page, expected[i].page);
    EXPECT_EQ(seen[i].keys, expected[i].keys);
    EXPECT_EQ(seen[i].waiting, expected[i].waiting);
  }
  // The taps beside the keys were nothing: no refusal was heard for them.
  EXPECT_EQ(beeps_after_blank_taps, (std::vector<int>{0, 0}));
  // The one beep is the peek window's own, after the letter F1 shows.
  EXPECT_EQ(Beeps(world.face), 1);
}

}  // namespace
}  // namespace talvorin::testing
