// Turns SDL's keyboard events into the game's key texts, the same texts the
// terminal face delivers, one for every press. Pure: it is fed what SDL
// reports and hands back key texts, so the tests can drive it with tables.
//
// SDL reports a press as a key event and, for a key that types something,
// a text event just after it. Keys that type nothing (F-keys, arrows, Esc,
// Ctrl and Alt combinations, the numeric keypad) are read from the key
// event and the text that may follow it is dropped; everything else is
// read from the text, so that every keyboard layout types what its keys
// say.
#pragma once

#include <SDL_keyboard.h>

#include <deque>
#include <string_view>
#include <vector>

#include "console/key_text.h"

namespace talvorin {

struct KeyPress {
  enum class Action {
    Deliver,     // `key` is the key text of the press
    FromText,    // the text event that follows brings the key text
    FullScreen,  // Alt+Enter or F11: the face switches the full screen
    Nothing,     // a modifier or lock key on its own, or a key the game never sees
  };
  Action action = Action::Nothing;
  KeyText key{};

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// One key event. `num_lock` is the face's own Num Lock: with it on the
// numeric keypad's keys are digits and its point, with it off they are the
// cursor keys printed under them. Only the left Alt key makes Alt
// combinations: the right one is AltGr on most keyboards and types
// characters of its own.
KeyPress MapKeyPress(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers, bool num_lock);

// The key texts of a text event, one per character: ASCII as it is,
// Delete as Backspace, other characters as their code page 437 code, and
// a character that code page lacks as an extended key the game ignores.
std::vector<KeyText> MapText(std::string_view utf8);

// Pairs key and text events so every press is delivered exactly once.
class KeyAssembler {
 public:
  // Returns true when the press asks for the full screen to be switched.
  bool KeyDown(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers, bool num_lock);
  void KeyUp();
  void Text(std::string_view utf8);

  std::deque<KeyText>& Keys() { return keys_; }
  void Clear();

 private:
  // The last key event was read whole; a text event before the key's
  // release belongs to it and is not a key of its own.
  bool drop_text_ = false;
  std::deque<KeyText> keys_;
};

}  // namespace talvorin
