// A storm of random keys, pasted text and resizes into a game in play;
// then the game is brought back to its play page, solved off the screen and
// ended: no crash, no sanitizer report, a count that adds up and whole
// record files.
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
const std::string kQuestion = "R E T U R N   k e y   t o   P L A Y   A G A I N";
const std::string kHelp = "T y p e   t h e   F 1   k e y";
const std::string kPeek = "F 1   =   S E E   n e x t   l e t t e r";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The COUNT field as a number, or -1 when it shows none.
int CountShown(const std::vector<std::string>& rows) {
  int count = 0;
  bool any = false;
  for (int column = 19; column <= 22; ++column) {
    char32_t c = PageCell(rows, 21, column);
    if (c == U' ' && !any) continue;
    if (c < U'0' || c > U'9') return -1;
    count = count * 10 + static_cast<int>(c - U'0');
    any = true;
  }
  return any ? count : -1;
}

// Every key of the storm: never Escape, which ends the game.
std::vector<std::string> StormKeys() {
  std::vector<std::string> keys;
  for (char c = 'a'; c <= 'z'; ++c) keys.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; c += 5) keys.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
  for (int f = 1; f <= 12; ++f) keys.push_back("F" + std::to_string(f));
  for (int k = 0; k <= 9; ++k) keys.push_back("KP" + std::to_string(k));
  for (const char* name : {"Up", "Down", "Left", "Right", "Home", "End", "PPage", "NPage", "IC",
                           "DC", "Enter", "BSpace", "Tab"}) {
    keys.emplace_back(name);
  }
  // The arrows twice more, so that the board really moves.
  for (int i = 0; i < 2; ++i) {
    for (const char* name : {"Up", "Down", "Left", "Right"}) keys.emplace_back(name);
  }
  return keys;
}

struct StormTally {
  int keys = 0;
  int resizes = 0;
};

// `batches` send-keys calls of 50 keys each, one in four of them partly a
// pasted burst of text, with a resize every eighth batch.
StormTally Storm(TmuxSession& session, std::mt19937& random, int batches) {
  const std::vector<std::string> keys = StormKeys();
  std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
  std::uniform_int_distribution<int> printable(' ', '~');
  StormTally tally;
  for (int batch = 0; batch < batches; ++batch) {
    std::vector<std::string> names;
    int pasted = batch % 4 == 3 ? 20 : 0;
    for (int i = 0; i < 50 - pasted; ++i) names.push_back(keys[pick(random)]);
    session.SendKeys(names);
    if (pasted > 0) {
      std::string text;
      for (int i = 0; i < pasted; ++i) text += static_cast<char>(printable(random));
      session.SendText(text);
    }
    tally.keys += 50;
    if (batch % 8 == 7) {
      session.Resize(batch % 16 == 7 ? 30 : 100, batch % 16 == 7 ? 10 : 30);
      // The storm's rhythm: the odd size lasts a moment before it goes.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      session.Resize(80, 25);
      tally.resizes += 2;
    }
  }
  return tally;
}

// The label of the F5 option in the legend: "ON", "OFF", or "" when the page
// shows none.
std::string NoiseLabel(const std::string& screen) {
  if (Contains(screen, "N O I S E   O F F")) return "OFF";
  if (Contains(screen, "N O I S E   O N")) return "ON";
  return "";
}

// Leads the game from wherever the storm left it back to a play page at
// rest with the noise off, so that the solve ends without the celebration:
// out of the help pages and the peek window, through a celebration and its
// question into a new game. After each key it waits for the screen to show
// that the key arrived; a key the game dropped (keys typed ahead of a beep
// may be) shows nothing, and the next round sends it again. At rest means
// that F5 switched the noise label: the key loop has read every key before
// it. Returns whether it got there.
bool BackToPlay(TmuxSession& session) {
  // Long enough for a busy machine to show a key's effect: a key sent again
  // because its effect came late would be one too many.
  constexpr auto kKeyShows = std::chrono::seconds(20);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<std::string> rows = session.Capture();
    std::string screen = Join(rows);
    auto leaves = [&](const std::string& key, const std::string& shown) {
      session.SendKeys({key});
      session.WaitFor(
          [&](const std::vector<std::string>& now) { return !Contains(Join(now), shown); },
          kKeyShows);
    };
    if (Contains(screen, kQuestion)) {
      leaves("Enter", kQuestion);
    } else if (Contains(screen, kPrompt)) {
      leaves("F7", kPrompt);
    } else if (Contains(screen, kPeek)) {
      leaves("F2", kPeek);
    } else if (Contains(screen, kHelp)) {
      // Both help pages end in this prompt; the first leads to the second.
      session.SendKeys({"F1"});
      session.WaitFor([&](const std::vector<std::string>& now) { return now != rows; }, kKeyShows);
    } else if (Contains(screen, kClue) && CountShown(rows) >= 0 && !NoiseLabel(screen).empty()) {
      std::string want = NoiseLabel(screen) == "ON" ? "OFF" : "ON";
      session.SendKeys({"F5"});
      bool switched = session.WaitFor(
          [&](const std::vector<std::string>& now) { return NoiseLabel(Join(now)) == want; },
          kKeyShows);
      if (switched && want == "OFF") return true;
    } else {
      // A celebration, a scramble or a page still being drawn: its next step.
      session.WaitFor([&](const std::vector<std::string>& now) { return now != rows; }, kKeyShows);
    }
  }
  return false;
}

void Soak(unsigned seed, int batches) {
  GameRun run(80, 25, "echo STATUS=$status; sleep 60", "",
              {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")},
               {"qelvtar.spd", "59:59"},
               {"qelvtar.mov", std::string("\xE7\x03 ", 3)}});
  TmuxSession& session = *run.session;
  std::mt19937 random(seed);
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText(kClue)) << Join(session.Capture());

  StormTally tally = Storm(session, random, batches);
  ::testing::Test::RecordProperty("keys", tally.keys);
  ::testing::Test::RecordProperty("resizes", tally.resizes);
  ASSERT_TRUE(BackToPlay(session)) << Join(session.Capture());
  ASSERT_EQ(run.SanitizerReports(), "");

  // From here every move raises the count by exactly one.
  std::vector<std::string> rows = session.Capture();
  int count = CountShown(rows);
  ASSERT_GE(count, 0) << Join(rows);
  std::string board;
  for (char32_t c : Board(rows)) board += c == U'█' ? '#' : static_cast<char>(c);
  std::optional<std::vector<Arrow>> arrows = Solve(board, "PLANE#", '#');
  ASSERT_TRUE(arrows.has_value()) << board << "\n" << Join(rows);
  ASSERT_FALSE(arrows->empty()) << "the storm left a solved board on the play page";
  for (std::size_t i = 0; i < arrows->size(); ++i) {
    session.SendKeys({ArrowKeyName((*arrows)[i])});
    if (i + 1 == arrows->size()) break;
    int want = count + static_cast<int>(i) + 1;
    ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& shown) {
      return CountShown(shown) == want;
    })) << "move "
        << i + 1 << " after count " << count << ":\n"
        << Join(session.Capture());
  }
  ASSERT_TRUE(WaitForQuestion(session, std::chrono::seconds(120))) << Join(session.Capture());
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("STATUS=0")) << Join(session.Capture());
  EXPECT_EQ(session.Display("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");

  std::string speed = ReadFile(run.directory.Path() / "qelvtar.spd");
  std::string moves = ReadFile(run.directory.Path() / "qelvtar.mov");
  EXPECT_TRUE(speed.empty() || (speed.size() == 5 && speed[2] == ':')) << speed;
  EXPECT_TRUE(moves.empty() || (moves.size() == 3 && moves[2] == ' ')) << moves;
  if (moves.size() == 3) {
    // The game just won took count + its moves; the record is no worse.
    int stored = static_cast<unsigned char>(moves[0]) | (static_cast<unsigned char>(moves[1]) << 8);
    EXPECT_LE(stored, count + static_cast<int>(arrows->size()));
  }
  EXPECT_EQ(run.SanitizerReports(), "");
}

// Three storms of 1,500 keys each, side by side under ctest -j.
TEST(Soak, KeyStormSeedOne) {
  Soak(1, 30);
}
TEST(Soak, KeyStormSeedTwo) {
  Soak(2, 30);
}
TEST(Soak, KeyStormSeedThree) {
  Soak(3, 30);
}

}  // namespace
}  // namespace talvorin::testing
