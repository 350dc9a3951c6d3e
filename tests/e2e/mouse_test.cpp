// The mouse in a real terminal: tmux sees reporting on while the game runs,
// clicks sent in the encoding the game asked for start a game, slide tiles,
// open the help page and play a whole game to its end, and reporting is off again after Esc, after
// a fatal signal and during a stop, and back on after the continue.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/board_solver.h"

namespace talvorin::testing {
namespace {

// How a terminal type reports the mouse, and the tmux flag that shows the
// game asked for it.
struct Encoding {
  const char* term;
  bool sgr;
  const char* flag;
};
constexpr Encoding kX10{"tmux-256color", false, "#{mouse_standard_flag}"};
constexpr Encoding kSgr{"xterm-256color", true, "#{mouse_sgr_flag}"};

// Both tmux flags: "1 0" for the X10 form, "1 1" for SGR, "0 0" for none.
constexpr const char* kMouseFlags = "#{mouse_standard_flag} #{mouse_sgr_flag}";

// A click of the left button at terminal line `y`, column `x` (from 0):
// down, then up on the same cell.
void Click(TmuxSession& session, const Encoding& encoding, int y, int x) {
  if (encoding.sgr) {
    const std::string place = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    session.SendBytes("\033[<0;" + place + "M\033[<0;" + place + "m");
  } else {
    // The X10 form: 32 + the button (3 for a release), then 33 + x, 33 + y.
    const std::string place{static_cast<char>(33 + x), static_cast<char>(33 + y)};
    session.SendBytes("\033[M " + place + "\033[M#" + place);
  }
}

// Where `text` is shown, as terminal line and column, or none.
struct Place {
  int y;
  int x;
};
std::optional<Place> Find(const std::vector<std::string>& rows, const std::string& text) {
  const std::u32string wanted = Decode(text);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const std::size_t x = Decode(rows[y]).find(wanted);
    if (x != std::u32string::npos) return Place{static_cast<int>(y), static_cast<int>(x)};
  }
  return std::nullopt;
}

// Clicks the middle of `text` on the screen; false when it is not shown.
bool ClickText(TmuxSession& session, const Encoding& encoding, const std::string& text) {
  const std::optional<Place> place = Find(session.Capture(), text);
  if (!place) return false;
  Click(session, encoding, place->y, place->x + static_cast<int>(Decode(text).size()) / 2);
  return true;
}

// The terminal place of a cell of the doubled 40-column page on 80 x 25.
Place PagePlace(int row, int column) {
  return Place{row - 1, (column - 1) * 2};
}

constexpr const char* kClue = "E a r t h   o r   M a r s";

// Waits for the play page's clock: the scramble is over and the game reads
// the player's moves.
bool WaitForPlay(TmuxSession& session) {
  static const std::regex kClock("[0-9] [0-9] : [0-9] [0-9]");
  return session.WaitFor([](const std::vector<std::string>& rows) {
    return rows.size() > 11 && std::regex_search(rows[11], kClock) &&
           Join(rows).find(kClue) != std::string::npos;
  });
}

// The board's cells in reading order: rows 9 and 11, columns 18, 20, 22.
constexpr int kBoardRows[6] = {9, 9, 9, 11, 11, 11};
constexpr int kBoardColumns[6] = {18, 20, 22, 18, 20, 22};

// Clicks a tile beside the blank and waits for the board to show it slid
// into the blank, as the arrow key would, with the count at `moves`.
void ClickATileBesideTheBlank(TmuxSession& session, const Encoding& encoding, int moves) {
  const std::u32string before = Board(session.Capture());
  const std::size_t blank = before.find(U'█');
  ASSERT_NE(blank, std::u32string::npos) << Join(session.Capture());
  // The tile above or below the blank always lies beside it.
  const std::size_t tile = blank < 3 ? blank + 3 : blank - 3;
  std::u32string after = before;
  std::swap(after[blank], after[tile]);
  const Place place = PagePlace(kBoardRows[tile], kBoardColumns[tile]);
  Click(session, encoding, place.y, place.x);
  EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
    return Board(rows) == after && CountField(rows) == CountText(moves);
  })) << Join(session.Capture());
}

TEST(Mouse, ClicksAloneStartAGameSlideTilesAndOpenTheHelp) {
  for (const Encoding& encoding : {kX10, kSgr}) {
    SCOPED_TRACE(encoding.term);
    GameRun run(80, 25, "", std::string("TERM=") + encoding.term + " " + kNoSoundDevice,
                {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}});
    TmuxSession& session = *run.session;
    ASSERT_TRUE(session.WaitForText("Type the Esc key to begin :")) << Join(session.Capture());
    EXPECT_EQ(session.Display(encoding.flag), "1");

    ASSERT_TRUE(ClickText(session, encoding, "Type the Esc key to begin :"));
    ASSERT_TRUE(session.WaitForText("T y p e   < F 7 >   t o   s t a r t"))
        << Join(session.Capture());
    ASSERT_TRUE(ClickText(session, encoding, "< F 7 >"));
    ASSERT_TRUE(WaitForPlay(session)) << Join(session.Capture());
    EXPECT_EQ(session.Display(kMouseFlags), encoding.sgr ? "1 1" : "1 0");

    ClickATileBesideTheBlank(session, encoding, 1);
    ClickATileBesideTheBlank(session, encoding, 2);

    // F1's key cap in the legend, at row 20 from column 1.
    const Place cap = PagePlace(20, 2);
    Click(session, encoding, cap.y, cap.x);
    EXPECT_TRUE(session.WaitForText("W i t h   t h e   a r r o w   k e y s"))
        << Join(session.Capture());
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

TEST(Mouse, AWholeGamePlaysToItsEndWithClicksAlone) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", kNoSoundDevice,
              {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}});
  TmuxSession& session = *run.session;
  ASSERT_TRUE(session.WaitForText("Type the Esc key to begin :")) << Join(session.Capture());
  ASSERT_TRUE(ClickText(session, kX10, "Type the Esc key to begin :"));
  ASSERT_TRUE(session.WaitForText("< F 7 >")) << Join(session.Capture());
  ASSERT_TRUE(ClickText(session, kX10, "< F 7 >"));
  ASSERT_TRUE(WaitForPlay(session)) << Join(session.Capture());
  // F5's key cap, at row 22 from column 27: one beep instead of the
  // celebration's twenty seconds.
  const Place noise = PagePlace(22, 28);
  Click(session, kX10, noise.y, noise.x);
  ASSERT_TRUE(session.WaitForText("N O I S E   O F F")) << Join(session.Capture());

  std::string board;
  for (char32_t c : Board(session.Capture())) board += c == U'█' ? '#' : static_cast<char>(c);
  const std::optional<std::vector<Arrow>> arrows = Solve(board, "PLANE#", '#');
  ASSERT_TRUE(arrows.has_value()) << board;
  ASSERT_FALSE(arrows->empty()) << board;
  for (std::size_t made = 0; made < arrows->size(); ++made) {
    // The tile that the arrow would slide is the one to click.
    const std::optional<std::string> after = AfterArrow(board, '#', (*arrows)[made]);
    ASSERT_TRUE(after.has_value());
    const std::size_t tile = after->find('#');
    const Place place = PagePlace(kBoardRows[tile], kBoardColumns[tile]);
    Click(session, kX10, place.y, place.x);
    board = *after;
    // The winning move goes straight on to the result.
    if (made + 1 == arrows->size()) break;
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      return CountField(rows) == CountText(static_cast<int>(made) + 1);
    })) << "move "
        << made + 1 << " not counted:\n"
        << Join(session.Capture());
  }
  ASSERT_TRUE(WaitForQuestion(session, std::chrono::seconds(90))) << Join(session.Capture());
  ASSERT_TRUE(ClickText(session, kX10, "E s c   t o   Q U I T")) << Join(session.Capture());
  EXPECT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  EXPECT_EQ(session.Display(kMouseFlags), "0 0");
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Mouse, ReportingEndsWithTheGameWhetherByEscOrBySignal) {
  const struct {
    const char* name;
    bool by_signal;
    int status;
  } kCases[] = {
      {"Esc during play", false, 0},
      {"SIGTERM during play", true, 128 + SIGTERM},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameRun run(80, 25, kStatusThenModes, kNoSoundDevice,
                {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}});
    TmuxSession& session = *run.session;
    ReachStartPrompt(session);
    session.SendKeys({"F7"});
    ASSERT_TRUE(WaitForPlay(session)) << Join(session.Capture());
    ASSERT_EQ(session.Display(kMouseFlags), "1 0");
    if (c.by_signal) {
      const int game = ChildOf(session.PanePid());
      ASSERT_GT(game, 0);
      ASSERT_EQ(kill(game, SIGTERM), 0);
    } else {
      session.SendKeys({"Escape"});
    }
    ASSERT_TRUE(session.WaitForText("STATUS=" + std::to_string(c.status)))
        << Join(session.Capture());
    ASSERT_TRUE(session.WaitForText(kModesShown)) << Join(session.Capture());
    EXPECT_EQ(session.Display(kMouseFlags), "0 0");
    EXPECT_EQ(session.Display("#{alternate_on}"), "0");
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

TEST(Mouse, AStopTurnsReportingOffAndTheContinueOnAgain) {
  // An interactive shell, whose job control stops the game at Ctrl-Z and
  // gives it the terminal back at fg.
  TemporaryDirectory directory;
  TemporaryDirectory home;
  std::ofstream(directory.Path() / "qelvtar.rnd") << PuzzleRecord("PLANET", "Earth or Mars");
  TmuxSession session("PS1='shell> ' bash --norc --noprofile -i", 80, 25);
  ASSERT_TRUE(session.WaitForText("shell>")) << Join(session.Capture());
  session.SendText(GameCommand(directory.Path(), OwnHome(home.Path()) + " " + kNoSoundDevice));
  session.SendKeys({"Enter"});
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(WaitForPlay(session)) << Join(session.Capture());
  ASSERT_EQ(session.Display(kMouseFlags), "1 0");

  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitForText("Stopped")) << Join(session.Capture());
  EXPECT_EQ(session.Display(kMouseFlags), "0 0");
  EXPECT_EQ(session.Display("#{alternate_on}"), "0");

  session.SendText("fg");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForPlay(session)) << Join(session.Capture());
  EXPECT_TRUE(Eventually([&] { return session.Display(kMouseFlags) == "1 0"; }));
  // The clicks play on.
  ClickATileBesideTheBlank(session, kX10, 1);

  session.SendKeys({"Escape"});
  ASSERT_TRUE(Eventually([&] { return session.Display("#{alternate_on}") == "0"; }));
  session.SendText("echo STATUS=$?");
  session.SendKeys({"Enter"});
  EXPECT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  EXPECT_EQ(session.Display(kMouseFlags), "0 0");
  EXPECT_EQ(SanitizerReportsIn(directory.Path()), "");
}

}  // namespace
}  // namespace talvorin::testing
