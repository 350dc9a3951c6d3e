// Key translation: curses codes, characters and stray escape sequences.
#include "faces/key_decoding/terminal_keys.h"

#include <curses.h>

#include "console/cp437.h"

namespace talvorin {

namespace {

// The keypad in application mode sends Esc O and one of these letters; with
// Num Lock off a PC keypad gives the cursor keys.
int KeypadScan(unsigned int letter) {
  // Lower-case letters are the keypad's digit keys, the capitals from A to F cursor keys, and P to
  // S function keys. FinishSingleShift passes its character unchecked, so a value that is none of
  // these, even one beyond ASCII, has to end in the default.
  switch (letter) {
    case 'x':
      return Scan::Up;
    case 'r':
      return Scan::Down;
    case 't':
      return Scan::Left;
    case 'v':
      return Scan::Right;
    case 'w':
      return Scan::Home;
    case 'q':
      return Scan::End;
    case 'y':
      return Scan::PageUp;
    case 's':
      return Scan::PageDown;
    case 'p':
      return Scan::Insert;
    case 'n':
      return Scan::Delete;
    case 'A':
      return Scan::Up;
    case 'B':
      return Scan::Down;
    case 'C':
      return Scan::Right;
    case 'D':
      return Scan::Left;
    case 'H':
      return Scan::Home;
    case 'F':
      return Scan::End;
    // These four hold only after Esc O. FinishControlSequence shares this table for Esc [ and
    // turns their result back into Scan::Other there.
    case 'P':
      return Scan::F1;
    case 'Q':
      return Scan::F2;
    case 'R':
      return Scan::F3;
    case 'S':
      return Scan::F4;
    default:
      return Scan::Other;
  }
}

// The number of an "Esc [ n ~" sequence, as the vt220 family numbers keys.
int TildeScan(int number) {
  // Home and End each answer to two numbers, since terminals disagree on them. The function keys
  // can't be computed by an offset, because the numbers skip 16 and 22: 15 is F5 but 17 is F6.
  switch (number) {
    case 1:
    case 7:
      return Scan::Home;
    case 2:
      return Scan::Insert;
    case 3:
      return Scan::Delete;
    case 4:
    case 8:
      return Scan::End;
    case 5:
      return Scan::PageUp;
    case 6:
      return Scan::PageDown;
    case 11:
      return Scan::F1;
    case 12:
      return Scan::F2;
    case 13:
      return Scan::F3;
    case 14:
      return Scan::F4;
    case 15:
      return Scan::F5;
    case 17:
      return Scan::F6;
    case 18:
      return Scan::F7;
    case 19:
      return Scan::F8;
    case 20:
      return Scan::F9;
    case 21:
      return Scan::F10;
    case 23:
      return Scan::F11;
    case 24:
      return Scan::F12;
    default:
      return Scan::Other;
  }
}

}  // namespace

std::optional<KeyText> TranslateFunctionKey(int code) {
  // Relies on Scan::F1 to Scan::F10 being consecutive: KEY_F(3) gives Scan::F1 + 2. F11 and F12
  // have cases of their own below.
  if (code >= KEY_F(1) && code <= KEY_F(10)) return ExtendedKey(Scan::F1 + (code - KEY_F(1)));
  switch (code) {
    // Nothing at all is returned here, unlike the default, where an unknown key still counts as a
    // key press and comes out as Scan::Other.
    case KEY_RESIZE:
    case KEY_MOUSE:
      return std::nullopt;
    case KEY_F(11):
      return ExtendedKey(Scan::F11);
    case KEY_F(12):
      return ExtendedKey(Scan::F12);
    case KEY_UP:
      return ExtendedKey(Scan::Up);
    case KEY_DOWN:
      return ExtendedKey(Scan::Down);
    case KEY_LEFT:
      return ExtendedKey(Scan::Left);
    case KEY_RIGHT:
      return ExtendedKey(Scan::Right);
    case KEY_HOME:
    case KEY_A1:
      return ExtendedKey(Scan::Home);
    case KEY_END:
    case KEY_C1:
      return ExtendedKey(Scan::End);
    case KEY_PPAGE:
    case KEY_A3:
      return ExtendedKey(Scan::PageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return ExtendedKey(Scan::PageDown);
    case KEY_IC:
      return ExtendedKey(Scan::Insert);
    case KEY_DC:
      return ExtendedKey(Scan::Delete);
    // These two become ordinary keys, so that the game can't tell them from the same keys arriving
    // as characters; TranslateCharacter gives Key::Backspace for 127 as well.
    case KEY_ENTER:
      return OrdinaryKey(Key::Return);
    case KEY_BACKSPACE:
      return OrdinaryKey(Key::Backspace);
    default:
      return ExtendedKey(Scan::Other);
  }
}

// ASCII, control characters included, passes through unchanged except for 127. Anything higher
// becomes its code page 437 byte, so U+00E9 (e with acute) gives 0x82, and a character without a
// place there counts as an unknown key rather than being dropped.
KeyText TranslateCharacter(unsigned int character) {
  if (character == 127) return OrdinaryKey(Key::Backspace);
  if (character < 128) return OrdinaryKey(static_cast<char>(character));
  int code = UnicodeToCp437(static_cast<char32_t>(character));
  if (code < 0) return ExtendedKey(Scan::Other);
  return OrdinaryKey(static_cast<char>(code));
}

// The meanings agree with KeypadScan, so an arrow comes out the same whether curses decodes it by
// this table or KeyDecoder assembles it from single characters. Change both together.
std::vector<std::pair<std::string, int>> ExtraKeySequences() {
  return {
      // The keypad's 8, 4, 6 and 2 in application mode.
      {"\033Ox", KEY_UP},
      {"\033Ot", KEY_LEFT},
      {"\033Ov", KEY_RIGHT},
      {"\033Or", KEY_DOWN},
      // Cursor keys of terminals that ignore cursor-key mode, and of those
      // that honour it when the entry says otherwise.
      {"\033[A", KEY_UP},
      {"\033[B", KEY_DOWN},
      {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},
      {"\033OA", KEY_UP},
      {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},
      {"\033OD", KEY_LEFT},
  };
}

// The half-read sequence goes along with the finished keys; if the state stayed, the next
// character typed would be taken as part of the old sequence.
void KeyDecoder::Clear() {
  keys_.clear();
  state_ = State::Ground;
  parameters_.clear();
}

void KeyDecoder::Feed(unsigned int value, bool function_key) {
  if (function_key) {
    // A decoded key ends whatever stray sequence was open.
    if (state_ == State::Escape) keys_.push_back(OrdinaryKey(Key::Escape));
    // An unfinished sequence leaves one unknown key, queued before the decoded key so that the
    // order of typing is kept.
    if (state_ == State::ControlSequence || state_ == State::SingleShift) {
      keys_.push_back(ExtendedKey(Scan::Other));
    }
    state_ = State::Ground;
    if (auto key = TranslateFunctionKey(static_cast<int>(value))) keys_.push_back(*key);
    return;
  }
  // An Esc is held back until the next value or EndOfInput shows whether it stands alone. Esc Esc
  // [ A therefore gives the Escape key and then Up: the second Esc leaves the state at Escape,
  // ready for the bracket.
  switch (state_) {
    case State::Ground:
      if (value == 27) {
        state_ = State::Escape;
      } else {
        keys_.push_back(TranslateCharacter(value));
      }
      return;
    case State::Escape:
      if (value == '[') {
        state_ = State::ControlSequence;
        parameters_.clear();
      } else if (value == 'O') {
        state_ = State::SingleShift;
      } else if (value == 27) {
        // Esc pressed twice: the first one is a key of its own.
        keys_.push_back(OrdinaryKey(Key::Escape));
      } else {
        // Alt and a key: an extended key the game does not use.
        state_ = State::Ground;
        keys_.push_back(ExtendedKey(Scan::Other));
      }
      return;
    case State::ControlSequence:
      // Has to be tested before the final bytes, because '[' (0x5b) lies in their range and would
      // end the sequence at once.
      if (value == '[' && parameters_.empty()) {
        // The Linux console's F1-F5: Esc [ [ and one letter.
        parameters_ = "[";
      } else if (value >= 0x40 && value <= 0x7e) {
        // Parameters past 32 characters match no branch here and are dropped, which bounds the
        // string while the sequence still waits for its final byte.
        FinishControlSequence(static_cast<char>(value));
      } else if (value >= 0x20 && value < 0x40 && parameters_.size() < 32) {
        parameters_ += static_cast<char>(value);
      } else if (value < 0x20 || value >= 0x7f) {
        // Not a sequence after all.
        state_ = State::Ground;
        keys_.push_back(ExtendedKey(Scan::Other));
        // The state is Ground by now, so this goes one level deep at most. The value gets its
        // normal meaning: an Esc here opens a new sequence instead of being lost.
        Feed(value, false);
      }
      return;
    case State::SingleShift:
      FinishSingleShift(value);
      return;
  }
}

void KeyDecoder::FinishControlSequence(char final_byte) {
  state_ = State::Ground;
  // Also true for no parameters, hence the separate tests for empty below. A modified key such as
  // Esc [ 1 ; 5 A isn't plain and stays Scan::Other.
  bool plain = parameters_.find_first_not_of("0123456789") == std::string::npos;
  int scan = Scan::Other;
  if (parameters_ == "[") {
    if (final_byte >= 'A' && final_byte <= 'E') scan = Scan::F1 + (final_byte - 'A');
  } else if (plain && final_byte == '~' && !parameters_.empty() && parameters_.size() < 4) {
    // At most three digits get here, so std::stoi can neither throw nor overflow. Esc [ 1 5 ~
    // gives 15 and so F5.
    scan = TildeScan(std::stoi(parameters_));
  } else if (parameters_.empty() && final_byte != '~') {
    scan = KeypadScan(static_cast<unsigned char>(final_byte));
    if (final_byte == 'P' || final_byte == 'Q' || final_byte == 'R' || final_byte == 'S') {
      scan = Scan::Other;
    }
  }
  keys_.push_back(ExtendedKey(scan));
}

void KeyDecoder::FinishSingleShift(unsigned int value) {
  state_ = State::Ground;
  // Esc O M is the keypad's Enter, an ordinary key, which KeypadScan can't express because it
  // returns scan codes only.
  if (value == 'M') {
    keys_.push_back(OrdinaryKey(Key::Return));
    return;
  }
  keys_.push_back(ExtendedKey(KeypadScan(value)));
}

// Call this only once the waiting input is used up: called between an Esc and its '[', it would
// turn an arrow key into a lone Escape followed by plain characters. In the Ground state it adds
// nothing.
void KeyDecoder::EndOfInput() {
  if (state_ == State::Escape) keys_.push_back(OrdinaryKey(Key::Escape));
  if (state_ == State::ControlSequence || state_ == State::SingleShift) {
    keys_.push_back(ExtendedKey(Scan::Other));
  }
  state_ = State::Ground;
}

}  // namespace talvorin
