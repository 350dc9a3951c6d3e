// The web page's keys: what each keydown event becomes (the same key texts
// the window face delivers for the same keys) and which presses the page
// keeps from the browser.
#include <gtest/gtest.h>

#include <string>

#include "faces/web/dom_keys.h"

namespace talvorin::testing {
namespace {

using Action = DomKeyPress::Action;

// A press the game gets and the browser does not.
DomKeyPress Game(const KeyText& key) {
  // The final true is the flag Describe prints as "kept", so a row built with Game also fails if
  // the right key arrives but the browser is left to act on it.
  return DomKeyPress{Action::Deliver, key, true};
}
// Builds the key text with ExtendedKey, as the on-screen key test below does, so that the table
// states a scan code and never spells out how one is encoded.
DomKeyPress GameScan(int scan) {
  return Game(ExtendedKey(scan));
}
// A press the game gets and the browser keeps its own use of.
DomKeyPress Shared(const KeyText& key) {
  // Differs from Game only in the flag: Ctrl+[ and Esc both deliver byte 27, but Ctrl+[ expects it
  // shared and Esc expects it kept.
  return DomKeyPress{Action::Deliver, key, false};
}
DomKeyPress SharedScan(int scan) {
  return Shared(ExtendedKey(scan));
}
// The key is empty because nothing is delivered. This covers lone modifiers, dead keys, F11 and
// everything pressed with Meta.
const DomKeyPress kBrowsers{Action::Nothing, {}, false};
// Carries no key, since Alt+Enter must not also reach the game as a Return, yet it is kept from
// the browser.
const DomKeyPress kFullScreen{Action::FullScreen, {}, true};

// Turns a press into text so that a mismatch prints readably: Game("\x1b") becomes "deliver 27,
// kept". Key bytes are written only for Deliver, so for the other two actions just the action and
// the flag are compared.
std::string Describe(const DomKeyPress& press) {
  std::string text;
  switch (press.action) {
    case Action::Deliver:
      text = "deliver";
      // Bytes are written as numbers because many are control codes. The cast matters where char
      // is signed: without it a-umlaut's 0x84 would print as -124 instead of 132.
      for (char c : press.key) text += " " + std::to_string(static_cast<unsigned char>(c));
      break;
    case Action::FullScreen:
      text = "full screen";
      break;
    case Action::Nothing:
      text = "nothing";
      break;
  }
  return text + (press.kept_from_browser ? ", kept" : ", the browser's");
}

// The constants below fill these fields by position, so reordering them would silently change what
// each constant means; all four are bool and the compiler would not object.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};
constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false, false};
constexpr Modifiers kCtrl{false, true, false, false};
// Used with the capital "C" that Shift produces: the expected byte is still 3, the letter's place
// in the alphabet, so Shift makes no difference to a Ctrl letter.
constexpr Modifiers kCtrlShift{true, true, false, false};
constexpr Modifiers kAlt{false, false, true, false};
constexpr Modifiers kMeta{false, false, false, true};

// Runs one table through MapDomKey. Ordinary keys follow the layout, so "z" from KeyY types z.
// Keypad digits and the point follow position and Num Lock instead: Numpad8 gives 8 with Num Lock
// on even when the event says ArrowUp, and Up with it off even when the event says "8".
TEST(DomKeys, EachKeydownBecomesTheWindowFacesKeyText) {
  struct Case {
    const char* name;
    // Either a key's name or the typed character in UTF-8. A character may take several bytes here
    // but must come out as one: a-umlaut goes in as C3 A4 and is delivered as 0x84. A character
    // without such a code, like the euro sign, becomes Scan::Other.
    const char* key;
    // The key's position, independent of layout. It may be empty, as in the emoji and unknown-key
    // rows.
    const char* code;
    // Modifiers can replace the key altogether: Ctrl+A delivers byte 1, Shift with an arrow gives
    // Scan::Other, and Meta leaves even an arrow to the browser. Ctrl with a digit still types the
    // digit.
    Modifiers modifiers;
    // The face's own Num Lock, passed beside the event rather than in it. The keypad's Enter and
    // plus are tested with it off to show that they type the same regardless.
    bool num_lock;
    DomKeyPress press;
  };
  const Case kCases[] = {
      {"F1", "F1", "F1", kNone, true, GameScan(Scan::F1)},
      {"F5 does not reload", "F5", "F5", kNone, true, GameScan(Scan::F5)},
      {"F7", "F7", "F7", kNone, true, GameScan(Scan::F7)},
      {"F10", "F10", "F10", kNone, true, GameScan(Scan::F10)},
      {"F11 is the browser's full screen", "F11", "F11", kNone, true, kBrowsers},
      {"F12 reaches the game, and the browser's tools too", "F12", "F12", kNone, true,
       SharedScan(Scan::F12)},
      {"F13", "F13", "F13", kNone, true, SharedScan(Scan::Other)},
      {"F24", "F24", "F24", kNone, true, SharedScan(Scan::Other)},
      {"Up", "ArrowUp", "ArrowUp", kNone, true, GameScan(Scan::Up)},
      {"Down", "ArrowDown", "ArrowDown", kNone, true, GameScan(Scan::Down)},
      {"Left", "ArrowLeft", "ArrowLeft", kNone, true, GameScan(Scan::Left)},
      {"Right", "ArrowRight", "ArrowRight", kNone, true, GameScan(Scan::Right)},
      {"Home", "Home", "Home", kNone, true, GameScan(Scan::Home)},
      {"End", "End", "End", kNone, true, GameScan(Scan::End)},
      {"PgUp", "PageUp", "PageUp", kNone, true, GameScan(Scan::PageUp)},
      {"PgDn", "PageDown", "PageDown", kNone, true, GameScan(Scan::PageDown)},
      {"Ins", "Insert", "Insert", kNone, true, GameScan(Scan::Insert)},
      {"Del", "Delete", "Delete", kNone, true, GameScan(Scan::Delete)},
      {"shifted arrow", "ArrowUp", "ArrowUp", kShift, true, GameScan(Scan::Other)},
      {"Ctrl and an F-key", "F1", "F1", kCtrl, true, GameScan(Scan::Other)},
      {"Ctrl+F5 does not reload either", "F5", "F5", kCtrl, true, GameScan(Scan::Other)},
      {"Esc", "Escape", "Escape", kNone, true, Game("\x1b")},
      {"Return", "Enter", "Enter", kNone, true, Game("\r")},
      {"the keypad's Enter", "Enter", "NumpadEnter", kNone, false, Game("\r")},
      {"Backspace", "Backspace", "Backspace", kNone, true, Game("\b")},
      {"Tab keeps the focus", "Tab", "Tab", kNone, true, Game("\t")},
      {"Shift+Tab", "Tab", "Tab", kShift, true, GameScan(Scan::Other)},
      {"a letter", "a", "KeyA", kNone, true, Game("a")},
      {"a capital", "A", "KeyA", kShift, true, Game("A")},
      {"a letter where the layout puts it", "z", "KeyY", kNone, true, Game("z")},
      {"a digit", "8", "Digit8", kNone, true, Game("8")},
      {"space does not scroll", " ", "Space", kNone, true, Game(" ")},
      {"punctuation", ",", "Comma", kNone, true, Game(",")},
      {"a slash opens no search", "/", "Slash", kNone, true, Game("/")},
      {"the keypad's plus", "+", "NumpadAdd", kNone, false, Game("+")},
      {"a-umlaut is code 132", "\xC3\xA4", "Quote", kNone, true, Game("\x84")},
      {"the pound sign is code 156", "\xC2\xA3", "Digit3", kShift, true, Game("\x9C")},
      {"a euro sign has no code", "\xE2\x82\xAC", "KeyE", kNone, true, GameScan(Scan::Other)},
      {"an emoji has none", "\xF0\x9F\x98\x80", "", kNone, true, GameScan(Scan::Other)},
      {"Ctrl+A", "a", "KeyA", kCtrl, true, Shared("\x01")},
      {"Ctrl+Z", "z", "KeyZ", kCtrl, true, Shared("\x1a")},
      {"Ctrl+Shift+C", "C", "KeyC", kCtrlShift, true, Shared("\x03")},
      {"Ctrl+[", "[", "BracketLeft", kCtrl, true, Shared("\x1b")},
      {"Ctrl+\\", "\\", "Backslash", kCtrl, true, Shared("\x1c")},
      {"Ctrl+]", "]", "BracketRight", kCtrl, true, Shared("\x1d")},
      {"Ctrl and a digit types the digit", "1", "Digit1", kCtrl, true, Shared("1")},
      {"Alt+X", "x", "KeyX", kAlt, true, SharedScan(Scan::Other)},
      {"Alt+F4", "F4", "F4", kAlt, true, GameScan(Scan::Other)},
      {"Alt+Left does not go back a page", "ArrowLeft", "ArrowLeft", kAlt, true,
       GameScan(Scan::Other)},
      {"Alt+Esc", "Escape", "Escape", kAlt, true, GameScan(Scan::Other)},
      {"Alt+Enter switches the full screen", "Enter", "Enter", kAlt, true, kFullScreen},
      {"the system's own combinations stay its own", "r", "KeyR", kMeta, true, kBrowsers},
      {"even with a game key", "ArrowLeft", "ArrowLeft", kMeta, true, kBrowsers},
      {"Shift alone", "Shift", "ShiftLeft", kShift, true, kBrowsers},
      {"Alt alone", "Alt", "AltLeft", kAlt, true, kBrowsers},
      {"AltGr alone", "AltGraph", "AltRight", kNone, true, kBrowsers},
      {"Num Lock itself", "NumLock", "NumLock", kNone, true, kBrowsers},
      {"a dead key types nothing yet", "Dead", "BracketRight", kNone, true, kBrowsers},
      {"an unknown key", "Unidentified", "", kNone, true, kBrowsers},
      {"Print Screen", "PrintScreen", "PrintScreen", kNone, true, kBrowsers},
      // The keypad by where the key is, whatever the system's Num Lock made
      // of it: the face's own Num Lock decides.
      {"keypad 8, Num Lock on", "8", "Numpad8", kNone, true, Game("8")},
      {"keypad 8, Num Lock off", "8", "Numpad8", kNone, false, GameScan(Scan::Up)},
      {"keypad 8 the system calls Up", "ArrowUp", "Numpad8", kNone, true, Game("8")},
      {"keypad 4", "4", "Numpad4", kNone, false, GameScan(Scan::Left)},
      {"keypad 6", "6", "Numpad6", kNone, false, GameScan(Scan::Right)},
      {"keypad 2", "ArrowDown", "Numpad2", kNone, false, GameScan(Scan::Down)},
      {"keypad 2 with Num Lock", "2", "Numpad2", kNone, true, Game("2")},
      {"keypad 7", "Home", "Numpad7", kNone, false, GameScan(Scan::Home)},
      {"keypad 5", "Clear", "Numpad5", kNone, false, GameScan(Scan::Other)},
      {"keypad 0", "Insert", "Numpad0", kNone, false, GameScan(Scan::Insert)},
      {"keypad 9", "9", "Numpad9", kNone, false, GameScan(Scan::PageUp)},
      {"keypad point", "Delete", "NumpadDecimal", kNone, false, GameScan(Scan::Delete)},
      {"keypad point with Num Lock", ".", "NumpadDecimal", kNone, true, Game(".")},
  };
  for (const Case& c : kCases) {
    // All rows share one expectation, so this name is what identifies the failing row.
    SCOPED_TRACE(c.name);
    // Filled by position: key, code, then shift, ctrl, alt and meta. Two swapped flags would still
    // compile and test the wrong combination.
    const DomKeyEvent event{c.key,           c.code,          c.modifiers.shift, c.modifiers.ctrl,
                            c.modifiers.alt, c.modifiers.meta};
    EXPECT_EQ(Describe(MapDomKey(event, c.num_lock)), Describe(c.press));
  }
}

// The keys on a touch screen bear the names printed on a PC keyboard; a
// key that has no name there gets no key on the screen.
TEST(DomKeys, KeysOnTheScreenBearTheKeyboardsNames) {
  // This goes the opposite way from the table above: from a delivered key text back to something
  // readable. Byte 0x82 must become the two UTF-8 bytes of e acute, and an empty name is the
  // expected answer for a key that cannot be labelled.
  const struct {
    KeyText key;
    std::string name;
  } cases[] = {
      {OrdinaryKey(Key::Escape), "Esc"},
      {OrdinaryKey(Key::Return), "Return"},
      {OrdinaryKey(' '), "Space"},
      {ExtendedKey(Scan::F1), "F1"},
      {ExtendedKey(Scan::F7), "F7"},
      {ExtendedKey(Scan::F10), "F10"},
      {ExtendedKey(Scan::Left), "\u2190"},
      {ExtendedKey(Scan::Right), "\u2192"},
      {ExtendedKey(Scan::Up), "\u2191"},
      {ExtendedKey(Scan::Down), "\u2193"},
      {OrdinaryKey('y'), "y"},
      // Code page 437's e acute, as the page's text is UTF-8.
      {OrdinaryKey(static_cast<char>(0x82)), "\u00e9"},
      {ExtendedKey(Scan::Other), ""},
      {OrdinaryKey(1), ""},
      {KeyText{}, ""},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(KeyName(each.key), each.name) << "the key of the name \"" << each.name << "\"";
  }
}

}  // namespace
}  // namespace talvorin::testing
