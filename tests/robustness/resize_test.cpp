// Resizes at any moment of a game, far below the size the pages need and
// back: no crash, no key delivered, and the page exactly as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/board_solver.h"

namespace talvorin::testing {
namespace {

const std::string kClue = "E a r t h   o r   M a r s";
const std::string kPrompt = "T y p e   < F 7 >   t o   s t a r t";
const std::string kOldMoves = std::string("\xE7\x03 ", 3);  // 999 moves
const std::string kQuestion = "R E T U R N   k e y   t o   P L A Y   A G A I N";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string SolverBoard(const std::vector<std::string>& rows) {
  std::string board;
  for (char32_t c : Board(rows)) board += c == U'█' ? '#' : static_cast<char>(c);
  return board;
}

GameRun::Files PlanetFiles() {
  return {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")},
          {"qelvtar.spd", "59:59"},
          {"qelvtar.mov", kOldMoves}};
}

void StartPlaying(TmuxSession& session) {
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText(kClue)) << Join(session.Capture());
}

// The page rows equal, but for the clock's row on the play page.
bool SamePage(const std::vector<std::string>& before, const std::vector<std::string>& after,
              bool ignore_clock) {
  if (before.size() != after.size()) return false;
  for (std::size_t row = 0; row < before.size(); ++row) {
    if (ignore_clock && row == 11) continue;
    if (before[row] != after[row]) return false;
  }
  return true;
}

// A burst of resizes, most of them below the 40 x 25 the pages need, at
// moments drawn from `random`; ends at 80 x 25. The pauses between them are
// the rhythm of the burst, not a wait for the game.
int ResizeBurst(TmuxSession& session, std::mt19937& random, int count) {
  const struct {
    int columns;
    int rows;
  } sizes[] = {{30, 10}, {20, 5}, {79, 24}, {80, 24}, {39, 25}, {60, 20}, {100, 30}, {80, 25}};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(sizes) - 1);
  std::uniform_int_distribution<int> pause(0, 120);
  for (int i = 0; i < count; ++i) {
    auto size = sizes[pick(random)];
    session.Resize(size.columns, size.rows);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
  }
  session.Resize(30, 10);
  EXPECT_TRUE(session.WaitForText("enlarge")) << Join(session.Capture());
  session.Resize(80, 25);
  return count + 2;
}

// Resizes around a page at rest, which must come back exactly.
void ExpectPageSurvives(TmuxSession& session, std::mt19937& random, bool ignore_clock) {
  // Taken once the page stands still, so that it is all there.
  std::vector<std::string> before;
  EXPECT_TRUE(session.WaitForStill(
      before,
      [&](const std::vector<std::string>& one, const std::vector<std::string>& other) {
        return SamePage(one, other, ignore_clock);
      }))
      << "the page never stood still:\n"
      << Join(before);
  ResizeBurst(session, random, 12);
  EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
    return SamePage(before, rows, ignore_clock);
  })) << "before:\n"
      << Join(before) << "after:\n"
      << Join(session.Capture());
}

TEST(Resize, AtTheStartPromptStartsNothing) {
  GameRun run(80, 25, "", "", PlanetFiles());
  TmuxSession& session = *run.session;
  std::mt19937 random(11);
  ReachStartPrompt(session);
  ExpectPageSurvives(session, random, false);
  // Still waiting for F7: the resizes were no key.
  EXPECT_TRUE(Contains(Join(session.Capture()), kPrompt));
  EXPECT_FALSE(Contains(Join(session.Capture()), kClue));
  session.SendKeys({"F7"});
  EXPECT_TRUE(session.WaitForText(kClue)) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Resize, DuringTheScrambleThePromptStillWaits) {
  GameRun run(80, 25, "", "", PlanetFiles());
  TmuxSession& session = *run.session;
  std::mt19937 random(12);
  ASSERT_TRUE(session.WaitForText("Type the Esc key to begin :"));
  session.SendKeys({"Escape"});
  // The scramble walks for about three seconds; resize all through it.
  ResizeBurst(session, random, 30);
  ASSERT_TRUE(session.WaitForText(kPrompt)) << Join(session.Capture());
  ExpectPageSurvives(session, random, false);
  EXPECT_FALSE(Contains(Join(session.Capture()), kClue));
  session.SendKeys({"F7"});
  EXPECT_TRUE(session.WaitForText(kClue)) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Resize, DuringPlayAndATimeOutTheCountStays) {
  GameRun run(80, 25, "", "", PlanetFiles());
  TmuxSession& session = *run.session;
  std::mt19937 random(13);
  StartPlaying(session);
  ASSERT_TRUE(session.WaitForText("0 0 : 0")) << Join(session.Capture());
  bool top = Board(session.Capture()).find(U'█') < 3;
  session.SendKeys({top ? "Up" : "Down"});
  ASSERT_TRUE(session.WaitFor(
      [](const std::vector<std::string>& rows) { return CountField(rows) == CountText(1); }));

  ExpectPageSurvives(session, random, true);
  EXPECT_EQ(CountField(session.Capture()), CountText(1));

  // In a time-out the resizes do not end it; the next key does, and moves.
  session.SendKeys({"F9"});
  ASSERT_TRUE(ClockBlinks(session)) << "no time-out:\n" << session.CaptureWithEscapes();
  ExpectPageSurvives(session, random, true);
  EXPECT_EQ(CountField(session.Capture()), CountText(1));
  session.SendKeys({top ? "Down" : "Up"});
  EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return CountField(rows) == CountText(2);
  })) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Resize, DuringTheCelebrationAndAtTheQuestion) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "", PlanetFiles());
  TmuxSession& session = *run.session;
  std::mt19937 random(14);
  StartPlaying(session);
  std::optional<std::vector<Arrow>> arrows = Solve(SolverBoard(session.Capture()), "PLANE#", '#');
  ASSERT_TRUE(arrows.has_value());
  int made = 0;
  for (Arrow arrow : *arrows) {
    session.SendKeys({ArrowKeyName(arrow)});
    if (++made == static_cast<int>(arrows->size())) break;
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      return CountField(rows) == CountText(made);
    })) << Join(session.Capture());
  }
  // Resizes through the celebration's twenty seconds of tones, the bursts
  // spread over it by a pause that the question cuts short.
  for (int burst = 0; burst < 6 && !Contains(Join(session.Capture()), kQuestion); ++burst) {
    ResizeBurst(session, random, 8);
    if (session.WaitForText(kQuestion, std::chrono::milliseconds(1500))) break;
  }
  ASSERT_TRUE(session.WaitForText(kQuestion, std::chrono::seconds(120))) << Join(session.Capture());
  // The question is not answered by a resize.
  ExpectPageSurvives(session, random, false);
  EXPECT_TRUE(Contains(Join(session.Capture()), kQuestion));
  EXPECT_EQ(ReadFile(run.directory.Path() / "qelvtar.mov"), kOldMoves);
  // Redrawn at full size, the question shows its cursor again.
  ASSERT_TRUE(WaitForQuestion(session)) << Join(session.Capture());
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  std::string moves = ReadFile(run.directory.Path() / "qelvtar.mov");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(moves[0]) | (static_cast<unsigned char>(moves[1]) << 8),
            static_cast<int>(arrows->size()));
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  EXPECT_EQ(run.SanitizerReports(), "");
}

}  // namespace
}  // namespace talvorin::testing
