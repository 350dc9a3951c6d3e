// Every key of play in a real terminal: the help pages, the peek window, the
// time-out, the option labels, and a disk that is really full.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"
#include "tests/e2e/tmux_session.h"

namespace talvorin::testing {
namespace {

const std::string kClue = "E a r t h   o r   M a r s";
const std::string kPeekLine = "F 1   =   S E E   n e x t   l e t t e r";

GameRun::Files PlanetFiles() {
  return {{"qelvtar.rnd", PuzzleRecord("PLANET", "Earth or Mars")}};
}

void StartPlaying(TmuxSession& session) {
  ReachStartPrompt(session);
  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText(kClue)) << Join(session.Capture());
}

bool CountShows(TmuxSession& session, const std::u32string& count) {
  return session.WaitFor(
      [&](const std::vector<std::string>& rows) { return CountField(rows) == count; });
}

TEST(Keys, HelpPagesLeafOnAndReturnToThePlayPage) {
  GameRun run(80, 25, "", kNoSoundDevice, PlanetFiles());
  TmuxSession& session = *run.session;
  StartPlaying(session);
  ASSERT_TRUE(session.WaitForText("0 0 : 0")) << Join(session.Capture());
  std::vector<std::string> play = session.Capture();

  session.SendKeys({"F1"});
  EXPECT_TRUE(session.WaitForText("W i t h   t h e   a r r o w   k e y s"))
      << Join(session.Capture());
  EXPECT_TRUE(session.WaitForText("T y p e   t h e   F 1   k e y   f o r   m o r e"));
  std::filesystem::path output = run.directory.Path() / "terminal-output";
  session.PipeOutput(output);
  session.SendKeys({"Escape"});  // beeps; the page stays
  // The Esc drops the keys typed ahead of it, and an Esc with a key straight
  // after it is one Alt key: the next key goes only after the beep's bell.
  EXPECT_TRUE(Eventually([&] { return Occurrences(ReadFile(output), "\a") == 1; }))
      << "no beep for the Esc";
  session.SendKeys({"F1"});
  EXPECT_TRUE(session.WaitForText("T y p e   t h e   F 1   k e y   t o   b e g i n"))
      << Join(session.Capture());
  session.SendKeys({"F1"});
  EXPECT_TRUE(session.WaitForText(kClue)) << Join(session.Capture());
  // The play page comes back as it was, but for the clock's row, which may
  // have moved on. It is drawn whole again, and the terminal may show the
  // clue before the rows below it: the rows are compared once all are there.
  auto as_before = [&](const std::vector<std::string>& rows) {
    if (rows.size() != play.size()) return false;
    for (std::size_t row = 0; row < play.size(); ++row) {
      if (row != 11 && rows[row] != play[row]) return false;
    }
    return true;
  };
  EXPECT_TRUE(session.WaitFor(as_before)) << "before:\n"
                                          << Join(play) << "after:\n"
                                          << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Keys, PeekWindowShowsLettersAndTheCountComesUpToDateOnReturn) {
  GameRun run(80, 25, "", "", PlanetFiles());
  TmuxSession& session = *run.session;
  StartPlaying(session);

  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForText(kPeekLine)) << Join(session.Capture());
  EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return PageCell(rows, 9, 18) == U'P' && PageCell(rows, 9, 20) == U' ';
  })) << Join(session.Capture());
  session.SendKeys({"F1"});
  EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return PageCell(rows, 9, 20) == U'L';
  })) << Join(session.Capture());
  session.SendKeys({"F2"});
  EXPECT_TRUE(session.WaitForText(kClue));
  EXPECT_TRUE(CountShows(session, U"  10")) << Join(session.Capture());

  session.SendKeys({"F2"});
  // The play page's board may hold an A in that cell too: the window is
  // open only once its own line shows.
  EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    return Join(rows).find(kPeekLine) != std::string::npos && PageCell(rows, 9, 22) == U'A';
  })) << Join(session.Capture());
  session.SendKeys({"F2"});
  EXPECT_TRUE(session.WaitForText(kClue));
  EXPECT_TRUE(CountShows(session, U"  15")) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Keys, TimeOutBlinksTheClockAndTheKeyThatEndsItMakesItsMove) {
  GameRun run(80, 25, "", "", PlanetFiles());
  TmuxSession& session = *run.session;
  StartPlaying(session);
  std::u32string board = Board(session.Capture());
  bool top = board.find(U'█') < 3;
  // The clock has started: the pause has a time to show.
  ASSERT_TRUE(session.WaitForText("0 0 : 0")) << Join(session.Capture());

  session.SendKeys({"F9"});
  // The clock text blinks in red while the game waits.
  EXPECT_TRUE(ClockBlinks(session)) << session.CaptureWithEscapes();

  session.SendKeys({top ? "Up" : "Down"});
  EXPECT_TRUE(CountShows(session, U"   1")) << Join(session.Capture());
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Keys, OptionKeysRewriteTheirLabels) {
  GameRun run(80, 25, "", "", PlanetFiles());
  TmuxSession& session = *run.session;
  StartPlaying(session);
  EXPECT_TRUE(session.WaitForText("F R A M E   O N"));
  EXPECT_TRUE(session.WaitForText("N O I S E   O N"));
  struct Step {
    const char* key;
    const char* frame;
    const char* noise;
  } const steps[] = {
      {"F4", "F R A M E   O F F", "N O I S E   O N"},
      {"F5", "F R A M E   O F F", "N O I S E   O F F"},
      {"F5", "F R A M E   O F F", "N O I S E   O N"},
      {"F4", "F R A M E   O N", "N O I S E   O N"},
      {"F6", "F R A M E   O F F", "N O I S E   O N"},
      {"F6", "F R A M E   O F F", "N O I S E   O N"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    session.SendKeys({step.key});
    EXPECT_TRUE(session.WaitFor([&](const std::vector<std::string>& rows) {
      std::string text = Join(rows);
      auto shows = [&](const std::string& label) {
        std::size_t at = text.find(label);
        // "ON" must not be the start of "OFF".
        return at != std::string::npos && text.compare(at + label.size(), 2, " F") != 0;
      };
      return shows(step.frame) && shows(step.noise);
    })) << Join(session.Capture());
  }
  EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(Keys, AFullDiskIsReportedAndReturnTriesAgain) {
  GameRun game(80, 25, "echo STATUS=$status; sleep 60", kNoSoundDevice, PlanetFiles(),
               [](const std::filesystem::path& directory) {
                 std::filesystem::create_symlink("/dev/full", directory / "qelvtar.spd");
               });
  TmuxSession& session = *game.session;
  StartPlaying(session);
  std::filesystem::path output = game.directory.Path() / "terminal-output";
  session.PipeOutput(output);
  session.SendKeys({"F10"});
  ASSERT_TRUE(session.WaitForText("D I S K   N O T   R E A D Y")) << Join(session.Capture());
  EXPECT_TRUE(session.WaitForText("R E T U R N   k e y"));
  // Once the prompt is in the output, so is every bell rung before it.
  ASSERT_TRUE(Eventually([&] { return Occurrences(ReadFile(output), "R E T U R N   k e y") >= 1; }))
      << ReadFile(output);
  int bells = Occurrences(ReadFile(output), "\a");
  session.SendKeys({"Escape"});  // beeps: only Return leaves the prompt
  // Return straight after the Esc would make one Alt key of the two: it
  // goes only after the beep's bell.
  EXPECT_TRUE(Eventually([&] { return Occurrences(ReadFile(output), "\a") == bells + 1; }))
      << "no beep for the Esc";
  session.SendKeys({"Enter"});
  // The write fails again: after the tone the prompt is written once more.
  EXPECT_TRUE(Eventually([&] { return Occurrences(ReadFile(output), "N O T   R E A D Y") >= 2; }))
      << ReadFile(output);
  EXPECT_TRUE(session.WaitForText("D I S K   N O T   R E A D Y"));
  EXPECT_EQ(session.Display("#{pane_dead}"), "0") << "the game waits for the disk";
}

}  // namespace
}  // namespace talvorin::testing
