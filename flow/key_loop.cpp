// The key loop's dispatch and the tile moves.
#include "flow/key_loop.h"

#include <cmath>

#include "console/colours.h"
#include "console/program_end.h"
#include "features/help_pages/help_pages.h"
#include "features/option_keys/option_keys.h"
#include "features/peek_window/peek_window.h"
#include "features/play_page/game_clock.h"
#include "features/play_page/win_check.h"
#include "features/play_page/word_line.h"
#include "features/records/records.h"
#include "features/time_out/time_out.h"
#include "flow/finish_game.h"
#include "game_state/tones.h"

namespace talvorin {

namespace {

// Ends the program at once, as Esc during play does: nothing is pending,
// since the records are written as soon as they change.
[[noreturn]] void EndProgram(Game& game) {
  game.console.ClearPage();
  throw ProgramEnd{0};
}

int SecondCode(const KeyText& key) {
  return static_cast<unsigned char>(key[1]);
}

// How long a pass waits for a key. The first pass of a game, a pass after
// one that read a key, and a pass after one whose flash tones ran into the
// next second come a tick after the last, as they always have: the clock
// starts or catches up there (the pen and cursor put back as an idle pass
// leaves them). Otherwise the clock is up to date, and nothing on the play
// page changes by itself before the clock's next whole second.
double KeyWait(Game& game) {
  TextConsole& console = game.console;
  if (game.ClockRunning == 0 || !game.CurrentKey.empty() ||
      std::floor(console.Seconds()) != game.ClockReadAt) {
    return 1.0 / kTicksPerSecond;
  }
  return console.SecondsToNextWholeSecond();
}

}  // namespace

PassResult SlideLetter(Game& game, Direction direction) {
  TextConsole& console = game.console;
  // Before the move: a flash that is due comes before the letter moves, and
  // a refusal's tone sounds with the clock up to date.
  UpdateClock(game);
  console.SetColour(kGreen, kBlack);

  Board board(console);
  if (!board.Slide(direction)) {
    console.Tone(kRefusalTone);
    return PassResult::Continue;
  }

  game.MoveCount += 1;
  console.SetColour(kRed, kBlack);
  console.WriteAt(kCountField, NumberText(game.MoveCount, kCountWidth));
  console.SetColour(kGreen, kBlack);

  ShowWordLine(game);
  if (CheckSolved(game)) {
    FinishGame(game);
    return PassResult::GameOver;
  }
  console.Tone(kMoveTone);
  return PassResult::Continue;
}

namespace {

// What answering a key leaves to the end of the pass.
enum class Answer { NoKey, Done, Refused, GameOver };

// A key that play has no use for: its tone, and nothing else changes.
Answer Refuse(Game& game, SpeakerTone tone) {
  game.console.Tone(tone);
  return Answer::Refused;
}

Answer Move(Game& game, Direction direction) {
  return SlideLetter(game, direction) == PassResult::GameOver ? Answer::GameOver : Answer::Done;
}

// The tests that follow the time-out's: Esc, F1, other keys, the arrows.
Answer AnswerAfterTimeOut(Game& game, const KeyText& key) {
  if (IsOrdinary(key, Key::Escape)) EndProgram(game);
  if (IsExtended(key, Scan::F1)) {
    ShowHelpPages(game);
    return Answer::Done;
  }
  if (key.size() == 1) return Refuse(game, kRefusalTone);
  switch (SecondCode(key)) {
    case Scan::Down:
      return Move(game, Direction::Down);
    case Scan::Up:
      return Move(game, Direction::Up);
    case Scan::Right:
      return Move(game, Direction::Right);
    case Scan::Left:
      return Move(game, Direction::Left);
    default:
      return Refuse(game, kUnusedKeyTone);
  }
}

// The keys in the order the loop tests them; the first that matches acts.
Answer AnswerKey(Game& game, const KeyText& key) {
  if (IsExtended(key, Scan::F6)) {
    ChangeFrameColours(game);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F5)) {
    SwitchNoiseOption(game);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F2)) {
    OpenPeekWindow(game);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F10)) {
    ResetRecords(game);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F4)) {
    SwitchFrameOption(game);
    return Answer::Done;
  }
  // The key that ends a time-out goes on through the tests below.
  if (IsExtended(key, Scan::F9)) TimeOut(game);
  return AnswerAfterTimeOut(game, game.CurrentKey);
}

}  // namespace

PassResult KeyLoopPass(Game& game) {
  TextConsole& console = game.console;
  // Num Lock goes off at every pass, deliberately: a keypad arrow pressed
  // with it on arrives once as a digit, which is refused, and from then on
  // as the arrow.
  console.NumLockOff();
  game.CurrentKey = console.ReadKey(KeyWait(game));
  Answer answer = Answer::NoKey;
  if (!game.CurrentKey.empty()) {
    console.FlushKeyboard();
    answer = AnswerKey(game, game.CurrentKey);
  }
  if (answer == Answer::GameOver) return PassResult::GameOver;

  // A pass without a key, or with a key that play refuses, brings the clock
  // up to date here, after the refusal's tone. The other answers keep it at
  // their own step, where it shows in what the player sees and hears: a move
  // and F5 bring it up to date before their writes, F6 before its tone, F4
  // as part of switching the flash (on in a quarter that has flashed, it
  // flashes at once), and F1, F2, F9 and F10 rebase it on leaving, for the
  // next pass to bring up to date.
  if (answer == Answer::NoKey || answer == Answer::Refused) UpdateClock(game);
  // The pen an idle pass leaves; a refusal leaves the clock's yellow.
  if (answer == Answer::NoKey) console.SetColour(kGreen, kBlack);
  return PassResult::Continue;
}

void KeyLoop(Game& game) {
  while (KeyLoopPass(game) == PassResult::Continue) {
  }
}

}  // namespace talvorin
