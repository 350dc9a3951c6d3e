// Signals at every stage of a game, a stop and continue, and a terminal that
// goes away under it: each time the terminal is given back, the exit status
// names the signal, the record files are whole, and the game never outlives
// its terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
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
  // The starting board is drawn cell by cell: wait until its blank is there.
  session.WaitFor([&](const std::vector<std::string>& rows) {
    board.clear();
    for (char32_t c : Board(rows)) board += c == U'█' ? '#' : static_cast<char>(c);
    return std::count(board.begin(), board.end(), '#') == 1;
  });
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

struct NamedSignal {
  std::string name;
  int number;
};

// The signals a player or a terminal sends most: each at every stage.
std::vector<NamedSignal> CommonSignals() {
  return {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
}

// Every other signal whose default action would end the game at once: a
// broken pipe, the timers, the CPU limit, the user signals, the rarer
// system ones and the real-time signals.
std::vector<NamedSignal> OtherEndingSignals() {
  return {{"SIGPIPE", SIGPIPE},     {"SIGALRM", SIGALRM},   {"SIGUSR1", SIGUSR1},
          {"SIGUSR2", SIGUSR2},     {"SIGXCPU", SIGXCPU},   {"SIGVTALRM", SIGVTALRM},
          {"SIGPROF", SIGPROF},     {"SIGPOLL", SIGPOLL},   {"SIGPWR", SIGPWR},
          {"SIGSTKFLT", SIGSTKFLT}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}};
}

// Each signal in a run of its own, at one stage. The stages are separate
// tests so that ctest runs them side by side.
void CheckSignalsAt(Stage stage, const std::vector<NamedSignal>& signals) {
  std::vector<std::unique_ptr<TemporaryDirectory>> homes;
  std::vector<std::unique_ptr<GameRun>> runs;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    homes.push_back(std::make_unique<TemporaryDirectory>());
    runs.push_back(std::make_unique<GameRun>(80, 25, kStatusThenModes,
                                             OwnHome(homes.back()->Path()), RecordedFiles()));
  }
  Prepare(runs, stage);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    SCOPED_TRACE(signals[i].name);
    GameRun& run = *runs[i];
    TmuxSession& session = *run.session;
    int game = ChildOf(session.PanePid());
    ASSERT_GT(game, 0);
    Arrive(run, stage);
    ASSERT_EQ(kill(game, signals[i].number), 0);
    std::string status = "STATUS=" + std::to_string(128 + signals[i].number) + "\n";
    ASSERT_TRUE(session.WaitForText(status)) << Join(session.Capture());
    ASSERT_TRUE(session.WaitForText(kModesShown)) << Join(session.Capture());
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

void CheckEverySignalAt(Stage stage) {
  CheckSignalsAt(stage, CommonSignals());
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
TEST(Signals, EveryOtherEndingSignalDuringPlay) {
  CheckSignalsAt(Stage::Play, OtherEndingSignals());
}

// A launcher that runs the game with `setup` done first in a shell of its
// own: `exec "$0"` runs the binary that follows.
std::string ShellFirst(const std::string& setup) {
  return "sh -c " + Quote(setup + "; exec \"$0\"");
}

TEST(Signals, ASignalIgnoredAtTheStartStaysIgnored) {
  // As nohup leaves them: ignored before the game starts. SIGXFSZ the game
  // ignores in any case.
  TemporaryDirectory home;
  GameRun run(80, 25, kStatusThenModes, OwnHome(home.Path()) + " " + ShellFirst("trap '' HUP USR1"),
              RecordedFiles());
  TmuxSession& session = *run.session;
  ASSERT_TRUE(session.WaitForText("Type the Esc key to begin :")) << Join(session.Capture());
  int game = ChildOf(session.PanePid());
  ASSERT_GT(game, 0);
  for (int ignored : {SIGHUP, SIGUSR1, SIGXFSZ}) ASSERT_EQ(kill(game, ignored), 0);
  // The game plays on.
  session.SendKeys({"Escape"});
  EXPECT_TRUE(session.WaitForText("T y p e   < F 7 >   t o   s t a r t"))
      << Join(session.Capture());
  EXPECT_FALSE(Contains(Join(session.Capture()), "STATUS=")) << Join(session.Capture());
  // A signal that was not ignored still ends it.
  ASSERT_EQ(kill(game, SIGTERM), 0);
  EXPECT_TRUE(session.WaitForText("STATUS=" + std::to_string(128 + SIGTERM) + "\n"))
      << Join(session.Capture());
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Signals, AWriteBeyondTheFileSizeLimitFailsLikeAnyWrite) {
  // An empty folder: the game writes its puzzle file of some 9 KB there,
  // and the limit allows one 1 KB block.
  TemporaryDirectory home;
  GameRun run(80, 25, "echo STATUS=$status; sleep 60",
              OwnHome(home.Path()) + " " + ShellFirst("ulimit -f 1"));
  TmuxSession& session = *run.session;
  ASSERT_TRUE(session.WaitForText("STATUS=")) << Join(session.Capture());
  std::vector<std::string> rows = session.Capture();
  // One line on stderr, then the status.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("talvorin: ", 0), 0u) << Join(rows);
  EXPECT_TRUE(Contains(rows[0], "File too large")) << Join(rows);
  EXPECT_EQ(Trimmed(rows[1]), "STATUS=1") << Join(rows);
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  for (const auto& entry : std::filesystem::directory_iterator(run.directory.Path())) {
    std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.size() > 4 && name.substr(name.size() - 4) == ".tmp") << name;
  }
  EXPECT_EQ(run.SanitizerReports(), "");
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

// For `environment`: tones that take five times their length (the disk
// driver writing nowhere, slowly), so that a test surely acts while one
// plays.
const char* const kSlowTones =
    "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=50";

// A game whose end is written down by the shell that started it: its exit
// status and everything it wrote to stderr. The shell traps the hang-up,
// so it outlives its terminal; the game gets the hang-up's default action
// all the same, as a trapped signal is reset in a child.
struct WatchedGame {
  TemporaryDirectory directory;
  TemporaryDirectory home;
  std::unique_ptr<TmuxSession> session;

  explicit WatchedGame(const std::string& environment) {
    for (const auto& [name, bytes] : RecordedFiles()) {
      std::ofstream file(directory.Path() / name, std::ios::binary);
      file << bytes;
    }
    session = std::make_unique<TmuxSession>(
        "trap : HUP; " + GameCommand(directory.Path(), OwnHome(home.Path()) + " " + environment) +
            " 2>stderr.txt; echo $? >status.txt",
        80, 25);
  }
  // The exit status once the shell has written it.
  std::optional<int> Status() const {
    std::string text = ReadFile(directory.Path() / "status.txt");
    if (text.empty() || text.back() != '\n') return std::nullopt;
    return std::stoi(text);
  }
};

enum class LostAt { IdlePlay, StartTone, Celebration };

// Whether the play page's clock shows a time from 00:01 to 00:09.
bool ClockInFirstSeconds(const std::vector<std::string>& rows) {
  if (rows.size() < 12) return false;
  std::size_t at = rows[11].find("0 0 : 0 ");
  return at != std::string::npos && at + 8 < rows[11].size() && rows[11][at + 8] >= '1' &&
         rows[11][at + 8] <= '9';
}

// The terminal goes away under the game at one moment of a game, four ways:
// the pane or the whole window closed, with the game in the terminal's
// session (which sends it a hang-up too) or, under setsid, in a session of
// its own (where only its dead input tells it). Each time the game ends of
// itself, with nothing on stderr, status 1 for the lost terminal (or the
// hang-up's 129, whichever it noticed first) and its records whole.
void CheckLostTerminalAt(LostAt moment) {
  struct Case {
    const char* name;
    const char* kill_command;
    bool own_session;
  } const cases[] = {{"pane killed", "kill-pane", false},
                     {"window killed", "kill-window", false},
                     {"pane killed, no hangup signal", "kill-pane", true},
                     {"window killed, no hangup signal", "kill-window", true}};
  std::vector<std::unique_ptr<WatchedGame>> runs;
  for (const Case& test : cases) {
    std::string environment = moment == LostAt::StartTone ? kSlowTones : "";
    if (test.own_session) environment += " setsid";
    runs.push_back(std::make_unique<WatchedGame>(environment));
  }
  std::vector<int> games;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    TmuxSession& session = *runs[i]->session;
    switch (moment) {
      case LostAt::IdlePlay:
        // Once the clock runs, the tones of the start are over and the
        // next frame flash is a quarter minute away.
        StartPlaying(session);
        Require(session, session.WaitFor(ClockInFirstSeconds), "no clock");
        break;
      case LostAt::StartTone:
        // The prompt shows while its tone plays on for some two seconds.
        ReachStartPrompt(session);
        break;
      case LostAt::Celebration:
        // The board is read once the clock runs: by then the blank is shown.
        StartPlaying(session);
        Require(session, session.WaitFor(ClockInFirstSeconds), "no clock");
        SolveOnScreen(session);
        Require(session, session.WaitFor([](const std::vector<std::string>& rows) {
          return Board(rows).substr(0, 5) == U"PLANE";
        }),
                "not solved");
        break;
    }
    games.push_back(ChildOf(session.PanePid()));
    ASSERT_GT(games.back(), 0);
    RunCommand("tmux -S " + Quote(session.Display("#{socket_path}")) + " " + cases[i].kill_command +
               " -t game 2>&1");
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    WatchedGame& run = *runs[i];
    EXPECT_TRUE(GoneWithin(games[i], std::chrono::seconds(30)));
    if (!Gone(games[i])) kill(games[i], SIGKILL);
    std::optional<int> status;
    EXPECT_TRUE(Eventually([&] { return (status = run.Status()).has_value(); }));
    if (cases[i].own_session) {
      EXPECT_EQ(status, 1);
    } else {
      EXPECT_TRUE(status == 1 || status == 128 + SIGHUP) << status.value_or(-1);
    }
    EXPECT_EQ(ReadFile(run.directory.Path() / "stderr.txt"), "");
    EXPECT_TRUE(SpeedWhole(ReadFile(run.directory.Path() / "qelvtar.spd")));
    EXPECT_TRUE(MovesWhole(ReadFile(run.directory.Path() / "qelvtar.mov")));
    EXPECT_EQ(SanitizerReportsIn(run.directory.Path()), "");
  }
}

TEST(LostTerminal, TheGameEndsWhenItsTerminalGoesAway) {
  CheckLostTerminalAt(LostAt::IdlePlay);
}
TEST(LostTerminal, DuringTheStartTone) {
  CheckLostTerminalAt(LostAt::StartTone);
}
TEST(LostTerminal, DuringTheCelebration) {
  CheckLostTerminalAt(LostAt::Celebration);
}

// The game started from an interactive shell with job control, as a player
// starts it, so that it can be stopped and brought back with fg.
struct ShellGame {
  TemporaryDirectory directory;
  TemporaryDirectory home;
  std::unique_ptr<TmuxSession> session;

  ShellGame() {
    for (const auto& [name, bytes] : RecordedFiles()) {
      std::ofstream file(directory.Path() / name, std::ios::binary);
      file << bytes;
    }
    session = std::make_unique<TmuxSession>(
        "cd " + Quote(directory.Path().string()) + " && exec env " + OwnHome(home.Path()) +
            " HISTFILE=/dev/null PS1='shell$ ' bash --norc --noprofile -i",
        80, 25);
    Require(*session, session->WaitForText("shell$ "), "no shell prompt");
    // The game alone: the rest of a list would run on while it is stopped.
    session->SendText(GameCommand(directory.Path(), OwnHome(home.Path())));
    session->SendKeys({"Enter"});
  }
};

// Whether the shell has taken the terminal back after stopping the game: a
// prompt below the line that reports the stop.
bool ShellReportsTheStop(const std::vector<std::string>& rows) {
  bool stopped = false;
  for (const std::string& row : rows) {
    if (Contains(row, "Stopped")) stopped = true;
    if (stopped && row.rfind("shell$ ", 0) == 0) return true;
  }
  return false;
}

// The terminal settings the tty of the pane has now, as stty shows them.
std::string TerminalSettings(TmuxSession& session) {
  return RunCommand("stty -a < " + Quote(session.Display("#{pane_tty}")));
}

// Whether `settings` (stty -a) shows `flag` on ("icanon") or off ("-icanon").
bool HasSetting(const std::string& settings, const std::string& flag) {
  std::string spaced = settings;
  for (char& c : spaced) {
    if (c == '\n' || c == ';') c = ' ';
  }
  return Contains(" " + spaced + " ", " " + flag + " ");
}

// The game stopped in the middle of play and brought back with fg: by the
// terminal's suspend key, which curses handles itself, or by SIGSTOP from
// another process, where the game learns of it only from the SIGCONT that
// fg sends. Meanwhile the shell has had the terminal in its own modes and
// written over the page. Back in the game, the terminal is in the game's
// modes again, the whole page is as it was, and an arrow makes its move.
TEST(StopAndContinue, TheGameTakesItsTerminalBackAndRepaintsThePage) {
  struct Case {
    const char* name;
    bool suspend_key;
  } const cases[] = {{"Ctrl-Z", true}, {"SIGSTOP from another process", false}};
  std::vector<std::unique_ptr<ShellGame>> runs;
  for (std::size_t i = 0; i < std::size(cases); ++i) runs.push_back(std::make_unique<ShellGame>());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    TmuxSession& session = *runs[i]->session;
    StartPlaying(session);
    ASSERT_TRUE(session.WaitForText("0 0 : 0")) << Join(session.Capture());
    std::vector<std::string> page = session.Capture();
    std::u32string board = Board(page);
    bool top = board.find(U'█') < 3;
    int game = ChildOf(session.PanePid());
    ASSERT_GT(game, 0);

    if (cases[i].suspend_key) {
      session.SendKeys({"C-z"});
    } else {
      ASSERT_EQ(kill(game, SIGSTOP), 0);
    }
    ASSERT_TRUE(session.WaitFor(ShellReportsTheStop)) << Join(session.Capture());
    session.SendText("fg");
    session.SendKeys({"Enter"});

    // The page comes back whole; the clock's row may have moved on.
    EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      if (rows.size() != page.size()) return false;
      for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row != 11 && rows[row] != page[row]) return false;
      }
      return true;
    })) << Join(session.Capture());
    std::string settings = TerminalSettings(session);
    EXPECT_TRUE(HasSetting(settings, "-icanon")) << settings;
    EXPECT_TRUE(HasSetting(settings, "-echo")) << settings;
    EXPECT_TRUE(HasSetting(settings, "-ixon")) << settings;
    EXPECT_EQ(session.Display("#{keypad_cursor_flag} #{keypad_flag}"), "1 1");

    session.SendKeys({top ? "Up" : "Down"});
    EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      return CountField(rows) == CountText(1);
    })) << Join(session.Capture());

    // Esc ends the game, and the shell has its own modes back.
    session.SendKeys({"Escape"});
    EXPECT_TRUE(Eventually([&] { return session.Display("#{alternate_on}") == "0"; }));
    session.SendText("echo STATUS=$?; stty -a");
    session.SendKeys({"Enter"});
    EXPECT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
    EXPECT_TRUE(session.WaitForText(" icanon ")) << Join(session.Capture());
    EXPECT_EQ(SanitizerReportsIn(runs[i]->directory.Path()), "");
  }
}

}  // namespace
}  // namespace talvorin::testing
