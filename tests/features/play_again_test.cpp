// The question whether to play again: Esc and Return, the keys that beep,
// the cursor while it waits and the keys typed ahead.
#include "features/result_screens/result_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/celebration/celebration.h"
#include "tests/support/end_of_game.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

// What the cursor looked like each time the game waited.
struct CursorSeen {
  bool visible;
  CursorShape shape;
  int row;
  int column;
};

struct Question : ::testing::Test {
  void SetUp() override {
    ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);
    world.face.on_show = [this](const ScreenModel& screen) {
      seen.push_back(CursorSeen{screen.CursorVisible(), screen.Shape(), screen.CursorRow(),
                                screen.CursorColumn()});
    };
  }

  // Types the keys one after another with a second between them.
  void TypeApart(const std::vector<KeyText>& keys) {
    for (const KeyText& key : keys) {
      world.face.Wait(1);
      world.face.Type(key);
    }
  }

  int Beeps() const {
    int beeps = 0;
    for (const SoundRecord& sound : world.face.Sounds()) beeps += sound.beep ? 1 : 0;
    return beeps;
  }

  ClearedPageWorld world;
  std::vector<CursorSeen> seen;
};

TEST_F(Question, EscQuitsReturnPlaysAgainAndEveryOtherKeyBeeps) {
  struct Case {
    const char* name;
    std::vector<KeyText> keys;
    int beeps;
    PlayAgainAnswer answer;
  } const kCases[] = {
      {"Esc", {OrdinaryKey(Key::Escape)}, 0, PlayAgainAnswer::Quit},
      {"Return", {OrdinaryKey(Key::Return)}, 0, PlayAgainAnswer::PlayAgain},
      {"a letter, then Return",
       {OrdinaryKey('y'), OrdinaryKey(Key::Return)},
       1,
       PlayAgainAnswer::PlayAgain},
      {"F1, then Esc", {ExtendedKey(Scan::F1), OrdinaryKey(Key::Escape)}, 1, PlayAgainAnswer::Quit},
      {"Up, then Return",
       {ExtendedKey(Scan::Up), OrdinaryKey(Key::Return)},
       1,
       PlayAgainAnswer::PlayAgain},
      {"Space, then Esc", {OrdinaryKey(' '), OrdinaryKey(Key::Escape)}, 1, PlayAgainAnswer::Quit},
      {"three wrong keys, then Return",
       {OrdinaryKey('n'), ExtendedKey(Scan::F10), OrdinaryKey(Key::Tab), OrdinaryKey(Key::Return)},
       3,
       PlayAgainAnswer::PlayAgain},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    world.face.ClearSounds();
    TypeApart(c.keys);

    EXPECT_EQ(AskPlayAgain(world.game.console), c.answer);

    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(world.face.Sounds().size(), static_cast<std::size_t>(c.beeps));
    EXPECT_EQ(world.face.KeysWaiting(), 0);
    // The question stays on the screen through the wrong keys.
    EXPECT_EQ(CellsText(world.Screen(), 0, 23, 7, 31), "RETURN key to PLAY AGAIN ");
  }
}

TEST_F(Question, ShowsTheCursorAfterTheQuestionWhileWaitingAndHidesItAfter) {
  TypeApart({ExtendedKey(Scan::Down), OrdinaryKey('q'), OrdinaryKey(Key::Return)});

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::PlayAgain);

  // Every wait is a key poll with the cursor shown after the question, but
  // for the two beeps, which sound with the cursor hidden.
  int waiting = 0;
  int hidden = 0;
  for (const CursorSeen& cursor : seen) {
    if (!cursor.visible) {
      ++hidden;
      continue;
    }
    ++waiting;
    EXPECT_EQ(cursor.shape, (CursorShape{2, 10}));
    EXPECT_EQ(cursor.row, 23);
    EXPECT_EQ(cursor.column, 32);
  }
  EXPECT_EQ(hidden, 2);
  EXPECT_GT(waiting, 3);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front().visible);
  EXPECT_TRUE(seen.back().visible);  // the poll that read Return
  EXPECT_FALSE(world.Screen().CursorVisible());
}

TEST_F(Question, EscLeavesTheCursorHidden) {
  TypeApart({OrdinaryKey(Key::Escape)});

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::Quit);

  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().visible);
  EXPECT_FALSE(world.Screen().CursorVisible());
}

TEST_F(Question, DropsTheKeysTypedAheadOfAWrongKey) {
  // All three typed at once: the first is read, the other two dropped.
  world.face.Type(OrdinaryKey('a'));
  world.face.Type(OrdinaryKey('b'));
  world.face.Type(OrdinaryKey(Key::Return));
  TypeApart({OrdinaryKey(Key::Escape)});

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::Quit);

  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(world.face.KeysWaiting(), 0);
}

TEST_F(Question, DropsTheKeysTypedAheadOfReturn) {
  world.face.Type(OrdinaryKey(Key::Return));
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Type(OrdinaryKey('z'));

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::PlayAgain);

  EXPECT_EQ(world.face.KeysWaiting(), 0);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(Question, KeepsTheKeysTypedAfterEsc) {
  world.face.Type(OrdinaryKey(Key::Escape));
  world.face.Type(OrdinaryKey(Key::Return));

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::Quit);

  EXPECT_EQ(world.face.KeysWaiting(), 1);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(Question, AKeyTypedDuringTheCelebrationAnswersIt) {
  world.face.Type(OrdinaryKey(Key::Return));
  Celebrate(world.game.round, world.game.options, world.game.frame, world.game.console);
  ShowResultScreen(world.game.round, world.game.clock, world.game.console, GameResult::WellDone);

  EXPECT_EQ(AskPlayAgain(world.game.console), PlayAgainAnswer::PlayAgain);
  EXPECT_EQ(world.face.KeysWaiting(), 0);
}

}  // namespace
}  // namespace talvorin::testing
