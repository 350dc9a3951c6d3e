// Presses read as keys on the play page and in the time-out, and what the
// face is told about them: the tiles beside the blank slide into it, the
// legend's keys are their keys, strokes across the board move a tile the
// way they went, and on a page that reads no keys nothing stands for
// anything.
#include "game_state/pointing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "game_state/key_waits.h"
#include "tests/support/game_fixture.h"

namespace talvorin::testing {
namespace {

const KeyText kUp = ExtendedKey(Scan::Up);
const KeyText kDown = ExtendedKey(Scan::Down);
const KeyText kLeft = ExtendedKey(Scan::Left);
const KeyText kRight = ExtendedKey(Scan::Right);
const KeyText kEsc = OrdinaryKey(Key::Escape);
const std::optional<KeyText> kNothing;

// The board's cells as the player sees them: rows 9 and 11, columns 18, 20
// and 22. The blank in the bottom right corner unless a case says not.
constexpr CellPlace kTopLeft{9, 18}, kTopMiddle{9, 20}, kTopRight{9, 22};
constexpr CellPlace kBottomLeft{11, 18}, kBottomMiddle{11, 20}, kBottomRight{11, 22};

struct Case {
  const char* name;
  CellPlace first;
  CellPlace last;
  CellPlace blank;
  std::optional<KeyText> play;      // on the play page
  std::optional<KeyText> time_out;  // during the time-out
};

TEST(PointerKeys, PressesReadAsTheKeyThePlayerWouldHaveTypedThere) {
  const Case cases[] = {
      // A tile slides into the blank the way its arrow moves a letter: the
      // letter left of the blank goes right, the one above it goes down.
      {"the tile left of the blank", kBottomMiddle, kBottomMiddle, kBottomRight, kRight, kRight},
      {"the tile above the blank", kTopRight, kTopRight, kBottomRight, kDown, kDown},
      {"the tile right of the blank", kTopMiddle, kTopMiddle, kTopLeft, kLeft, kLeft},
      {"the tile under the blank", kBottomMiddle, kBottomMiddle, kTopMiddle, kUp, kUp},
      {"a tile two cells from the blank", kBottomLeft, kBottomLeft, kBottomRight, kNothing,
       OrdinaryKey(' ')},
      {"a tile across the diagonal", kTopMiddle, kTopMiddle, kBottomRight, kNothing,
       OrdinaryKey(' ')},
      {"the blank itself", kBottomRight, kBottomRight, kBottomRight, kNothing, OrdinaryKey(' ')},
      {"the frame between two tiles", {9, 19}, {9, 19}, kTopLeft, kNothing, OrdinaryKey(' ')},
      // The legend: each cap with its caption, and the word under it.
      {"F1's cap", {20, 2}, {20, 2}, kBottomRight, ExtendedKey(Scan::F1), ExtendedKey(Scan::F1)},
      {"F1's caption",
       {20, 9},
       {20, 9},
       kBottomRight,
       ExtendedKey(Scan::F1),
       ExtendedKey(Scan::F1)},
      {"the cell after F1's caption", {20, 10}, {20, 10}, kBottomRight, kNothing, OrdinaryKey(' ')},
      {"F9's caption",
       {22, 13},
       {22, 13},
       kBottomRight,
       ExtendedKey(Scan::F9),
       ExtendedKey(Scan::F9)},
      {"RECORDS under F10",
       {25, 13},
       {25, 13},
       kBottomRight,
       ExtendedKey(Scan::F10),
       ExtendedKey(Scan::F10)},
      {"Esc's cap", {24, 20}, {24, 20}, kBottomRight, kEsc, kEsc},
      {"END under Esc", {25, 21}, {25, 21}, kBottomRight, kEsc, kEsc},
      {"F2's cap", {18, 28}, {18, 28}, kBottomRight, ExtendedKey(Scan::F2), ExtendedKey(Scan::F2)},
      {"F4's caption",
       {20, 37},
       {20, 37},
       kBottomRight,
       ExtendedKey(Scan::F4),
       ExtendedKey(Scan::F4)},
      {"F5's cap", {22, 27}, {22, 27}, kBottomRight, ExtendedKey(Scan::F5), ExtendedKey(Scan::F5)},
      {"COLORS under F6",
       {25, 36},
       {25, 36},
       kBottomRight,
       ExtendedKey(Scan::F6),
       ExtendedKey(Scan::F6)},
      {"the clock", {12, 34}, {12, 34}, kBottomRight, kNothing, OrdinaryKey(' ')},
      // Strokes: only across the board, along their longer span.
      {"a stroke to the right", kTopLeft, {9, 21}, kTopRight, kRight, kRight},
      {"a stroke to the left", {11, 22}, {11, 19}, kBottomLeft, kLeft, kLeft},
      {"a stroke down", kTopMiddle, {11, 21}, kBottomMiddle, kDown, kDown},
      {"a stroke up from the frame", {12, 20}, {10, 20}, kTopMiddle, kUp, kUp},
      {"a stroke as far down as across", kTopLeft, {11, 20}, kBottomRight, kNothing, kNothing},
      {"a stroke along the legend", {20, 1}, {20, 8}, kBottomRight, kNothing, kNothing},
      {"a stroke onto the board", {14, 20}, {11, 20}, kBottomRight, kNothing, kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyForPress(PlayPagePointer(), c.first, c.last, c.blank), c.play) << c.name;
    EXPECT_EQ(KeyForPress(TimeOutPointer(), c.first, c.last, c.blank), c.time_out) << c.name;
    EXPECT_EQ(KeyForPress(kNoKeysPage, c.first, c.last, c.blank), kNothing) << c.name;
  }
}

TEST(PointerKeys, APromptPageStandsForItsKeysOnItsCellsAlone) {
  static constexpr KeySpan spans[] = {{{22, 14}, 11, OrdinaryPointerKey(Key::Escape)},
                                      {{23, 7}, 25, OrdinaryPointerKey(Key::Return)}};
  static constexpr PointerKey keys[] = {OrdinaryPointerKey(Key::Escape),
                                        OrdinaryPointerKey(Key::Return)};
  constexpr PointerPage page = PromptPage(PageId::Question, spans, keys);
  EXPECT_EQ(KeyForPress(page, {22, 14}, {22, 14}, kBottomRight), kEsc);
  EXPECT_EQ(KeyForPress(page, {22, 24}, {22, 24}, kBottomRight), kEsc);
  EXPECT_EQ(KeyForPress(page, {22, 25}, {22, 25}, kBottomRight), kNothing);
  EXPECT_EQ(KeyForPress(page, {23, 31}, {23, 31}, kBottomRight), OrdinaryKey(Key::Return));
  EXPECT_EQ(KeyForPress(page, {23, 6}, {23, 6}, kBottomRight), kNothing);
  // No board here: a tile's cell is nothing, and so is any stroke.
  EXPECT_EQ(KeyForPress(page, kBottomMiddle, kBottomMiddle, kBottomRight), kNothing);
  EXPECT_EQ(KeyForPress(page, kTopLeft, kTopRight, kBottomRight), kNothing);
  EXPECT_EQ(KeyForPress(page, {22, 14}, {22, 20}, kBottomRight), kNothing);
}

bool Live(const PointerView& view, CellPlace place) {
  return IsLive(view, place);
}

TEST(PointerKeys, TheFaceIsToldWhichCellsActAndWhichKeysThePageTakes) {
  const PointerView play = ViewOf(PlayPagePointer(), kBottomMiddle);
  EXPECT_TRUE(play.waiting);
  EXPECT_EQ(play.page, static_cast<int>(PageId::Play));
  // The three tiles beside a blank in the bottom middle, and no other.
  EXPECT_TRUE(Live(play, kBottomLeft));
  EXPECT_TRUE(Live(play, kBottomRight));
  EXPECT_TRUE(Live(play, kTopMiddle));
  EXPECT_FALSE(Live(play, kTopLeft));
  EXPECT_FALSE(Live(play, kTopRight));
  EXPECT_FALSE(Live(play, kBottomMiddle));
  EXPECT_TRUE(Live(play, {24, 1}));   // F10's cap
  EXPECT_TRUE(Live(play, {25, 19}));  // END
  EXPECT_FALSE(Live(play, {1, 1}));
  const std::vector<KeyText> keys = {kEsc,
                                     ExtendedKey(Scan::F1),
                                     ExtendedKey(Scan::F2),
                                     ExtendedKey(Scan::F4),
                                     ExtendedKey(Scan::F5),
                                     ExtendedKey(Scan::F6),
                                     ExtendedKey(Scan::F9),
                                     ExtendedKey(Scan::F10),
                                     kLeft,
                                     kRight,
                                     kUp,
                                     kDown};
  EXPECT_EQ(play.keys, keys);

  // In the time-out every cell acts.
  const PointerView time_out = ViewOf(TimeOutPointer(), kBottomMiddle);
  EXPECT_TRUE(Live(time_out, {1, 1}));
  EXPECT_TRUE(Live(time_out, {25, 40}));
  EXPECT_NE(time_out.page, play.page);

  const PointerView none = ViewOf(kNoKeysPage, kBottomMiddle);
  EXPECT_FALSE(none.waiting);
  EXPECT_TRUE(none.live.empty());
  EXPECT_TRUE(none.keys.empty());
}

TEST(PointerKeys, EachNewPageInViewStartsANewVisit) {
  ScreenModel screen;
  const int first = screen.Pointer().visit;
  screen.SetPointerView(ViewOf(PlayPagePointer(), kBottomRight));
  const int play = screen.Pointer().visit;
  EXPECT_NE(play, first);
  // The same page again, the blank moved: the same visit.
  screen.SetPointerView(ViewOf(PlayPagePointer(), kBottomMiddle));
  EXPECT_EQ(screen.Pointer().visit, play);
  EXPECT_TRUE(IsLive(screen.Pointer(), kBottomLeft));
  screen.SetPointerView(ViewOf(TimeOutPointer(), kBottomMiddle));
  const int time_out = screen.Pointer().visit;
  EXPECT_NE(time_out, play);
  // Back on the play page: a visit of its own, not the first one's.
  screen.SetPointerView(ViewOf(PlayPagePointer(), kBottomMiddle));
  EXPECT_NE(screen.Pointer().visit, play);
  EXPECT_NE(screen.Pointer().visit, time_out);
}

// A face that hands over each input at its time, and otherwise lets the
// whole wait pass: the shortest face that shows how a wait goes on.
class TimedInputFace : public ConsoleFace {
 public:
  struct Item {
    double at;
    FaceInput input;
  };
  std::deque<Item> items;
  double now = 0;
  int polls = 0;

  void Show(const ScreenModel& screen) override { view_ = screen.Pointer(); }
  FaceInput PollInput(double wait_seconds) override {
    ++polls;
    if (!items.empty() && items.front().at <= now + wait_seconds) {
      now = std::max(now, items.front().at);
      FaceInput input = items.front().input;
      items.pop_front();
      if (input.press) {
        input.press->visit = view_.visit;
        input.press->waiting = view_.waiting;
      }
      return input;
    }
    now += wait_seconds;
    return {};
  }
  void FlushKeys() override { items.clear(); }
  void KeypadAsArrows() override {}
  void Tone(int, float) override {}
  void Beep() override {}
  double SecondsSinceMidnight() override { return 36000 + now; }
  void Pause(double seconds) override { now += seconds; }

 private:
  PointerView view_;
};

TEST(PointerKeys, AWaitReadsAPressAsItsKeyAndWaitsOnPastOneThatIsNone) {
  struct WaitCase {
    const char* name;
    CellPlace tapped;
    KeyText key;
    double seconds;  // how long the wait took
    int polls;
  } const cases[] = {
      {"F1's cap", {20, 2}, ExtendedKey(Scan::F1), 0.3, 1},
      {"an empty cell", {1, 1}, "", 1.0, 2},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimedInputFace face;
    ScreenModel screen;
    TemporaryFolder folder;
    FolderRecordFiles files(folder.Path().string());
    TextConsole console(face, screen, files);
    console.SetTextMode(40);
    face.items.push_back({0.3, FaceInput{"", Press{c.tapped, c.tapped}}});
    EXPECT_EQ(ReadKey(console, PlayPagePointer(), 1.0), c.key);
    EXPECT_NEAR(face.now, c.seconds, 1e-9);
    EXPECT_EQ(face.polls, c.polls);
  }
}

}  // namespace
}  // namespace talvorin::testing
