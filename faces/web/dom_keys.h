// Turns the browser's keydown events into the game's key texts, the same
// texts the window face delivers for the same keys, and says which presses
// the page keeps from the browser. Pure: it is fed what the event reports,
// so the tests drive it with tables.
//
// A keydown event names the key twice: `key` is what it means on the
// player's layout ("a", "A", "F5", "ArrowUp", "Dead"), `code` where it sits
// on the keyboard ("KeyA", "Numpad8"). Keys that type a character are read
// from `key`, so every layout types what its keys say; the numeric keypad
// is read from `code`, so the game's own Num Lock decides what it does.
#pragma once

#include <string>
#include <string_view>

#include "console/key_text.h"

namespace talvorin {

struct DomKeyEvent {
  std::string_view key;   // KeyboardEvent.key, UTF-8
  std::string_view code;  // KeyboardEvent.code
  bool shift = false;
  bool ctrl = false;
  // Alt as a modifier of its own; AltGr (which types characters of its
  // own) counts as neither Alt nor Ctrl.
  bool alt = false;
  // The system's own modifier (Command, Windows): its combinations belong
  // to the system and the browser, never to the game.
  bool meta = false;
};

struct DomKeyPress {
  enum class Action {
    Deliver,     // `key` is the key text of the press
    FullScreen,  // Alt+Enter: the page switches the full screen
    Nothing,     // a modifier on its own, or a key the game never sees
  };
  Action action = Action::Nothing;
  KeyText key{};
  // The page cancels the browser's own use of the press: the keys the game
  // plays with (F1 to F10, the arrows and the keys beside them, Esc, Tab,
  // Backspace, Enter, the keypad, plain characters). Ctrl, Alt and system
  // combinations of characters stay the browser's, as do F11 and F12.
  bool kept_from_browser = false;

  friend bool operator==(const DomKeyPress&, const DomKeyPress&) = default;
};

// One keydown event. `num_lock` is the face's own Num Lock: with it on the
// keypad's keys are digits and its point, with it off the cursor keys
// printed under them.
DomKeyPress MapDomKey(const DomKeyEvent& event, bool num_lock);

// The name a key on the screen bears for `key`, as the keyboard prints it:
// "Esc", "F1", "Return", "←" for Left; an ordinary key's own character
// (UTF-8); empty for no key.
std::string KeyName(const KeyText& key);

}  // namespace talvorin
