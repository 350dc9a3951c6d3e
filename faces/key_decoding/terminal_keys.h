// Turns what curses reads from the terminal into the game's key texts.
// Pure: it is fed curses' results and hands back key texts, so the tests can
// drive it without a terminal.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/key_text.h"

namespace talvorin {

// The key text of a curses function-key code (KEY_F(1), KEY_UP ...);
// nothing for codes that are not keys (KEY_RESIZE, KEY_MOUSE).
std::optional<KeyText> TranslateFunctionKey(int curses_code);

// The key text of a character, given as a Unicode code point.
KeyText TranslateCharacter(unsigned int character);

// Escape sequences that some terminals send but their terminfo entry does
// not name, each with the curses key code it stands for.
std::vector<std::pair<std::string, int>> ExtraKeySequences();

// Assembles key texts from curses' results. curses decodes the sequences
// its terminfo entry knows; whatever else starts with Esc arrives as Esc
// followed by its characters, and must not reach the game as a lone Esc
// (which ends a game).
class KeyDecoder {
 public:
  // One result of wget_wch: a character or, when `function_key`, a key code.
  void Feed(unsigned int value, bool function_key);
  // Everything that was waiting has been read: an Esc that nothing followed
  // is a key of its own.
  void EndOfInput();

  std::deque<KeyText>& Keys() { return keys_; }
  void Clear();

 private:
  enum class State { Ground, Escape, ControlSequence, SingleShift };
  void FinishControlSequence(char final_byte);
  void FinishSingleShift(unsigned int value);

  State state_ = State::Ground;
  std::string parameters_;
  std::deque<KeyText> keys_;
};

}  // namespace talvorin
