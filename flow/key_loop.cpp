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
#include "game_state/board.h"
#include "game_state/key_waits.h"
#include "game_state/tones.h"

namespace talvorin {

namespace {

// Ends the program at once, as Esc during play does: nothing is pending,
// since the records are written as soon as they change.
[[noreturn]] void EndProgram(TextConsole& console) {
  console.ClearPage();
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
double KeyWait(const GameClock& clock, const KeyText& last_key, TextConsole& console) {
  if (clock.ClockRunning == 0 || !last_key.empty() ||
      std::floor(console.Seconds()) != clock.ClockReadAt) {
    return 1.0 / kTicksPerSecond;
  }
  return console.SecondsToNextWholeSecond();
}

// What answering a key leaves to the end of the pass.
enum class Answer { NoKey, Done, Refused, Solved };

// A key that play has no use for: its tone, and nothing else changes.
Answer Refuse(TextConsole& console, SpeakerTone tone) {
  console.Tone(tone);
  return Answer::Refused;
}

// Moves the letter beside the blank, on the side opposite the arrow, into
// the blank; refused with a tone at the board's edge. Solved, the game's
// end is left to the pass.
Answer SlideLetter(Game& game, Direction direction) {
  TextConsole& console = game.console;
  // Before the move: a flash that is due comes before the letter moves, and
  // a refusal's tone sounds with the clock up to date.
  UpdateClock(game.clock, game.options, game.frame, console);
  console.SetColour(kGreen, kBlack);

  Board board(console);
  if (!board.Slide(direction)) {
    console.Tone(kRefusalTone);
    return Answer::Done;
  }

  game.round.MoveCount += 1;
  console.SetColour(kRed, kBlack);
  console.WriteAt(kCountField, NumberText(game.round.MoveCount, kCountWidth));
  console.SetColour(kGreen, kBlack);

  ShowWordLine(console);
  if (CheckSolved(game.puzzle, console)) return Answer::Solved;
  console.Tone(kMoveTone);
  return Answer::Done;
}

// The keys in the order the loop tests them; the first that matches acts.
Answer AnswerKey(Game& game) {
  TextConsole& console = game.console;
  // The time-out replaces the loop's last key with the key that ended it.
  const KeyText& key = game.CurrentKey;
  if (IsExtended(key, Scan::F6)) {
    ChangeFrameColours(game.options, game.clock, game.frame, console);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F5)) {
    SwitchNoiseOption(game.options, game.clock, game.frame, console);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F2)) {
    game.CurrentKey = OpenPeekWindow(game.round, game.puzzle, game.clock, console);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F10)) {
    ResetRecords(game.records, game.clock, console);
    return Answer::Done;
  }
  if (IsExtended(key, Scan::F4)) {
    SwitchFrameOption(game.options, game.clock, game.frame, console);
    return Answer::Done;
  }
  // The key that ends a time-out goes on through the tests below.
  if (IsExtended(key, Scan::F9)) game.CurrentKey = TimeOut(game.clock, console);

  if (IsOrdinary(key, Key::Escape)) EndProgram(console);
  if (IsExtended(key, Scan::F1)) {
    ShowHelpPages(game.clock, console);
    return Answer::Done;
  }
  if (key.size() == 1) return Refuse(console, kRefusalTone);
  switch (SecondCode(key)) {
    case Scan::Down:
      return SlideLetter(game, Direction::Down);
    case Scan::Up:
      return SlideLetter(game, Direction::Up);
    case Scan::Right:
      return SlideLetter(game, Direction::Right);
    case Scan::Left:
      return SlideLetter(game, Direction::Left);
    default:
      return Refuse(console, kUnusedKeyTone);
  }
}

}  // namespace

PassResult KeyLoopPass(Game& game) {
  TextConsole& console = game.console;
  // Num Lock goes off at every pass, deliberately: a keypad arrow pressed
  // with it on arrives once as a digit, which is refused, and from then on
  // as the arrow.
  console.NumLockOff();
  game.CurrentKey =
      ReadKey(console, PlayPagePointer(), KeyWait(game.clock, game.CurrentKey, console));
  Answer answer = Answer::NoKey;
  if (!game.CurrentKey.empty()) {
    console.FlushKeyboard();
    answer = AnswerKey(game);
  }
  if (answer == Answer::Solved) {
    FinishGame(game);
    return PassResult::GameOver;
  }

  // A pass without a key, or with a key that play refuses, brings the clock
  // up to date here, after the refusal's tone. The other answers keep it at
  // their own step, where it shows in what the player sees and hears: a move
  // and F5 bring it up to date before their writes, F6 before its tone, F4
  // as part of switching the flash (on in a quarter that has flashed, it
  // flashes at once), and F1, F2, F9 and F10 rebase it on leaving, for the
  // next pass to bring up to date.
  if (answer == Answer::NoKey || answer == Answer::Refused) {
    UpdateClock(game.clock, game.options, game.frame, console);
  }
  // The pen an idle pass leaves; a refusal leaves the clock's yellow.
  if (answer == Answer::NoKey) console.SetColour(kGreen, kBlack);
  return PassResult::Continue;
}

void KeyLoop(Game& game) {
  while (KeyLoopPass(game) == PassResult::Continue) {
  }
}

}  // namespace talvorin
