// Signals at every stage of a game and a terminal that goes away under it:
// each time the terminal is given back, the exit status names the signal,
// the record files are whole, and the game never outlives its terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/board_solver.h"

namespace talvorin::testing {
namespace {

const std::string kClue = "E a r t h   o r   M a r s";
const std::string kOldSpeed = "59:59";
const std::string kOldMoves = std::string("\xE7\x03 ", 3);  // 999 moves

GameRun::Files RecordedFiles() {
  return {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")},
          {"qelvtar.spd", kOldSpeed},
          {"qelvtar.mov", kOldMoves}};
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void StartPlaying(TmuxSession& session) {
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  if (!session.WaitForText(kClue)) {
    throw std::runtime_error("no play page:\n" + Join(session.Capture()));
  }
}

// Stops the preparation, with the screen as it is, when `shown` is false.
void Require(TmuxSession& session, bool shown, const std::string& what) {
  if (!shown) throw std::runtime_error(what + ":\n" + Join(session.Capture()));
}

// Reads the board off the screen and plays a shortest solution; the last
// move starts the celebration.
void SolveOnScreen(TmuxSession& session) {
  std::string board;
  for (char32_t c : Board(session.Capture())) board += c == U'█' ? '#' : static_cast<char>(c);
  std::optional<std::vector<Arrow>> arrows = Solve(board, "PLANE#", '#');
  if (!arrows) throw std::runtime_error("unsolvable board " + board);
  int made = 0;
  for (Arrow arrow : *arrows) {
    session.SendKeys({ArrowKeyName(arrow)});
    if (++made == static_cast<int>(arrows->size())) break;
    std::u32string want = CountText(made);
    if (!session.WaitFor(
            [&](const std::vector<std::string>& rows) { return CountField(rows) == want; })) {
      throw std::runtime_error("move not counted:\n" + Join(session.Capture()));
    }
  }
}

// A record file holds what it held before the run or a whole new record.
bool SpeedWhole(const std::string& bytes) {
  if (bytes == kOldSpeed) return true;
  return bytes.size() == 5 && std::isdigit(static_cast<unsigned char>(bytes[0])) &&
         std::isdigit(static_cast<unsigned char>(bytes[1])) && bytes[2] == ':' &&
         std::isdigit(static_cast<unsigned char>(bytes[3])) &&
         std::isdigit(static_cast<unsigned char>(bytes[4]));
}

bool MovesWhole(const std::string& bytes) {
  return bytes == kOldMoves || (bytes.size() == 3 && bytes[2] == ' ');
}

enum class Stage { Title, Scramble, Play, Pause, Celebration, Question };

struct StageCase {
  const char* name;
  Stage stage;
};

// Brings the runs to just before the stage, each step in all of them before
// the next, so that their scrambles and celebrations run side by side.
void Prepare(const std::vector<std::unique_ptr<GameRun>>& runs, Stage stage) {
  for (auto& run : runs) {
    Require(*run->session, run->session->WaitForText("Type the Esc key to begin :"), "no title");
  }
  if (stage == Stage::Title || stage == Stage::Scramble) return;
  for (auto& run : runs) run->session->SendKeys({"Escape"});
  for (auto& run : runs) {
    Require(*run->session, run->session->WaitForText("T y p e   < F 7 >   t o   s t a r t"),
            "no start prompt");
    run->session->SendKeys({"F7"});
  }
  for (auto& run : runs) Require(*run->session, run->session->WaitForText(kClue), "no play page");
  switch (stage) {
    case Stage::Pause:
      for (auto& run : runs) {
        // The clock has started, so the time-out has a time to blink.
        Require(*run->session, run->session->WaitForText("0 0 : 0"), "no clock");
        run->session->SendKeys({"F9"});
      }
      for (auto& run : runs) Require(*run->session, ClockBlinks(*run->session), "no time-out");
      return;
    case Stage::Question:
      // The question is reached without the celebration's twenty seconds.
      for (auto& run : runs) {
        Require(*run->session, SwitchNoiseOff(*run->session), "noise stays on");
      }
      for (auto& run : runs) SolveOnScreen(*run->session);
      return;
    case Stage::Celebration:
      for (auto& run : runs) SolveOnScreen(*run->session);
      return;
    case Stage::Title:
    case Stage::Scramble:
    case Stage::Play:
      return;
  }
}

// Waits for the stage itself, the moment the signal is sent.
void Arrive(GameRun& run, Stage stage) {
  TmuxSession& session = *run.session;
  switch (stage) {
    case Stage::Scramble:
      // The scramble walks for about three seconds before the prompt.
      session.SendKeys({"Escape"});
      if (!session.WaitFor([](const std::vector<std::string>& rows) {
            std::string screen = Join(rows);
            return !Contains(screen, "Type the Esc key to begin :") &&
                   !Contains(screen, "T y p e   < F 7 >   t o   s t a r t");
          })) {
        throw std::runtime_error("no scramble:\n" + Join(session.Capture()));
      }
      return;
    case Stage::Celebration:
      if (!session.WaitFor([](const std::vector<std::string>& rows) {
            return Board(rows).substr(0, 5) == U"PLANE";
          })) {
        throw std::runtime_error("not solved:\n" + Join(session.Capture()));
      }
      return;
    case Stage::Question:
      if (!session.WaitForText("R E T U R N   k e y   t o   P L A Y   A G A I N",
                               std::chrono::seconds(120))) {
        throw std::runtime_error("no question:\n" + Join(session.Capture()));
      }
      return;
    default:
      return;
  }
}

// Every signal the game handles, each in a run of its own, at one stage.
// The stages are separate tests so that ctest runs them side by side.
void CheckEverySignalAt(Stage stage) {
  const struct {
    const char* name;
    int number;
  } signals[] = {
      {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
  std::vector<std::unique_ptr<GameRun>> runs;
  for (std::size_t i = 0; i < std::size(signals); ++i) {
    runs.push_back(std::make_unique<GameRun>(80, 25, "echo STATUS=$status; stty -a; sleep 60", "",
                                             RecordedFiles()));
  }
  Prepare(runs, stage);
  for (std::size_t i = 0; i < std::size(signals); ++i) {
    SCOPED_TRACE(signals[i].name);
    GameRun& run = *runs[i];
    TmuxSession& session = *run.session;
    int game = ChildOf(session.PanePid());
    ASSERT_GT(game, 0);
    Arrive(run, stage);
    ASSERT_EQ(kill(game, signals[i].number), 0);
    std::string status = "STATUS=" + std::to_string(128 + signals[i].number) + "\n";
    ASSERT_TRUE(session.WaitForText(status)) << Join(session.Capture());
    std::string screen = Join(session.Capture());
    EXPECT_TRUE(Contains(screen, " icanon ")) << screen;
    EXPECT_FALSE(Contains(screen, "-icanon")) << screen;
    EXPECT_TRUE(Contains(screen, " echo ")) << screen;
    EXPECT_FALSE(Contains(screen, "-echo ")) << screen;
    EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
    std::string speed = ReadFile(run.directory.Path() / "qelvtar.spd");
    std::string moves = ReadFile(run.directory.Path() / "qelvtar.mov");
    EXPECT_TRUE(SpeedWhole(speed)) << speed;
    EXPECT_TRUE(MovesWhole(moves)) << moves;
    // Until the question is answered nothing new is stored.
    EXPECT_EQ(speed, kOldSpeed);
    EXPECT_EQ(moves, kOldMoves);
    EXPECT_EQ(run.SanitizerReports(), "");
  }
}

TEST(Signals, AtTheTitle) {
  CheckEverySignalAt(Stage::Title);
}
TEST(Signals, DuringTheScramble) {
  CheckEverySignalAt(Stage::Scramble);
}
TEST(Signals, DuringPlay) {
  CheckEverySignalAt(Stage::Play);
}
TEST(Signals, DuringATimeOut) {
  CheckEverySignalAt(Stage::Pause);
}
TEST(Signals, DuringTheCelebration) {
  CheckEverySignalAt(Stage::Celebration);
}
TEST(Signals, AtThePlayAgainQuestion) {
  CheckEverySignalAt(Stage::Question);
}

bool Gone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  // A zombie has ended; only its parent has not read its status yet.
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool GoneWithin(int pid, std::chrono::seconds limit) {
  return Eventually([&] { return Gone(pid); }, limit);
}

TEST(LostTerminal, TheGameEndsWhenItsTerminalGoesAway) {
  // "setsid" runs the game in a session of its own: the terminal's hangup
  // sends it no signal, and only its dead input can tell it to stop.
  struct Case {
    const char* name;
    const char* kill_command;
    const char* launcher;
  } const cases[] = {{"pane killed", "kill-pane", ""},
                     {"window killed", "kill-window", ""},
                     {"pane killed, no hangup signal", "kill-pane", "setsid"},
                     {"window killed, no hangup signal", "kill-window", "setsid"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GameRun run(80, 25, "", test.launcher, RecordedFiles());
    TmuxSession& session = *run.session;
    StartPlaying(session);
    int game = ChildOf(session.PanePid());
    ASSERT_GT(game, 0);
    RunCommand("tmux -S " + Quote(session.Display("#{socket_path}")) + " " + test.kill_command +
               " -t game 2>&1");
    EXPECT_TRUE(GoneWithin(game, std::chrono::seconds(10)));
    if (!Gone(game)) kill(game, SIGKILL);
    EXPECT_TRUE(SpeedWhole(ReadFile(run.directory.Path() / "qelvtar.spd")));
    EXPECT_TRUE(MovesWhole(ReadFile(run.directory.Path() / "qelvtar.mov")));
  }
}

}  // namespace
}  // namespace talvorin::testing
