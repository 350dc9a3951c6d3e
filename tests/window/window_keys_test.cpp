// The window's keys: what each key event and text event becomes, and one
// key text for every press when SDL reports both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faces/window/window_keys.h"

namespace talvorin::testing {
namespace {

using Action = KeyPress::Action;

// Wraps a key text as a press to deliver at once, so a row of the tables below can give just the
// bytes it expects.
KeyPress Key(const KeyText& key) {
  return KeyPress{Action::Deliver, key};
}
// Does the same for a key without a character of its own. The function shares its name with the
// scope of the codes: in Scan(Scan::F1) the part before the double colon is looked up among types
// and namespaces alone, so both names work side by side.
KeyPress Scan(int scan) {
  return Key(ExtendedKey(scan));
}
// These three results carry no key text. Describe leaves the key out for them, so rows that expect
// them compare the action alone.
const KeyPress kFromText{Action::FromText, {}};
const KeyPress kNothing{Action::Nothing, {}};
const KeyPress kFullScreen{Action::FullScreen, {}};

// The key texts as readable words: "27", "0:59".
std::string Describe(const KeyText& key) {
  std::string text;
  for (char c : key) {
    // The colon goes before each number but the first, and an empty key text gives an empty
    // string.
    if (!text.empty()) text += ':';
    // Plain char may be signed: without the cast the byte 0x84 could print as -124 instead of 132.
    text += std::to_string(static_cast<unsigned char>(c));
  }
  return text;
}

// Puts a press into words, so that a failed comparison prints "deliver 27" against "from text"
// rather than raw bytes.
std::string Describe(const KeyPress& press) {
  switch (press.action) {
    case Action::Deliver:
      return "deliver " + Describe(press.key);
    case Action::FromText:
      return "from text";
    case Action::FullScreen:
      return "full screen";
    case Action::Nothing:
      return "nothing";
  }
  // Reached only for a value outside the four cases. There is no default case, so a compiler that
  // checks switches over enums can point out an action added later.
  return "?";
}

// Sends each row through MapKeyPress by itself, with no memory of earlier keys. The result says
// whether the key is delivered now, left to the text event, taken as the full-screen switch or
// ignored.
TEST(WindowKeys, EachKeyEventBecomesTheTerminalFacesKeyText) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    // Where the key sits on the keyboard. It can disagree with the key code: one row below has the
    // code for Up at the place of keypad 8, and there the place wins.
    SDL_Scancode scancode;
    Uint16 modifiers;
    // The face's own Num Lock, apart from the system's, which arrives as KMOD_NUM in the
    // modifiers.
    bool num_lock;
    KeyPress press;
  };
  // Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+A is 1 and Ctrl+Z is 26,
  // and Ctrl+[ is 27, the same as Esc. The two Alt keys differ: the left one turns X into
  // Scan::Other, while the right one leaves Q to its text event, yet either of them with Return
  // switches the full screen.
  const Case kCases[] = {
      {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, true, Scan(Scan::F1)},
      {"F7", SDLK_F7, SDL_SCANCODE_F7, KMOD_NONE, true, Scan(Scan::F7)},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, true, Scan(Scan::F10)},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, true, Scan(Scan::F12)},
      {"F13", SDLK_F13, SDL_SCANCODE_F13, KMOD_NONE, true, Scan(Scan::Other)},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true, Scan(Scan::Up)},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, true, Scan(Scan::Down)},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, true, Scan(Scan::Left)},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, true, Scan(Scan::Right)},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, true, Scan(Scan::Home)},
      {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, true, Scan(Scan::End)},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, true, Scan(Scan::PageUp)},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, true, Scan(Scan::PageDown)},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, true, Scan(Scan::Insert)},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, true, Scan(Scan::Delete)},
      {"Num Lock on (the system's) changes nothing", SDLK_UP, SDL_SCANCODE_UP, KMOD_NUM, true,
       Scan(Scan::Up)},
      {"Caps Lock changes nothing", SDLK_F2, SDL_SCANCODE_F2, KMOD_CAPS, true, Scan(Scan::F2)},
      {"shifted arrow", SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, true, Scan(Scan::Other)},
      {"Ctrl and an F-key", SDLK_F1, SDL_SCANCODE_F1, KMOD_RCTRL, true, Scan(Scan::Other)},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, true, Key("\x1b")},
      {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true, Key("\r")},
      {"the keypad's Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, false, Key("\r")},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true, Key("\b")},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, true, Key("\t")},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, true, Scan(Scan::Other)},
      {"a letter comes as text", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true, kFromText},
      {"a capital too", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, true, kFromText},
      {"a digit", SDLK_8, SDL_SCANCODE_8, KMOD_NONE, true, kFromText},
      {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, true, kFromText},
      {"punctuation", SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_NONE, true, kFromText},
      {"the keypad's plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NONE, false, kFromText},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, true, Key("\x01")},
      {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, true, Key("\x1a")},
      {"Ctrl+Shift+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, true, Key("\x03")},
      {"Ctrl+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, true, Key("\x1b")},
      {"Ctrl and a digit types the digit", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, true, kFromText},
      {"Alt+X", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, true, Scan(Scan::Other)},
      {"Alt+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, true, Scan(Scan::Other)},
      {"Alt+Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LALT, true, Scan(Scan::Other)},
      {"AltGr types its character", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, true, kFromText},
      {"Alt+Enter switches the full screen", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true,
       kFullScreen},
      {"so does the right Alt", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, true, kFullScreen},
      {"and F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true, kFullScreen},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true, kNothing},
      {"Alt alone", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, true, kNothing},
      {"Num Lock itself", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, true, kNothing},
      {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, true, kNothing},
      // The keypad by where the key is, whatever the system's Num Lock made
      // of it: the face's own Num Lock decides.
      {"keypad 8, Num Lock on", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, true, Key("8")},
      {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, false, Scan(Scan::Up)},
      {"keypad 8 the system calls Up", SDLK_UP, SDL_SCANCODE_KP_8, KMOD_NONE, true, Key("8")},
      {"keypad 4", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, false, Scan(Scan::Left)},
      {"keypad 6", SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, false, Scan(Scan::Right)},
      {"keypad 2", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, false, Scan(Scan::Down)},
      {"keypad 2 with Num Lock", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, true, Key("2")},
      {"keypad 7", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, false, Scan(Scan::Home)},
      {"keypad 5", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, false, Scan(Scan::Other)},
      {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, false, Scan(Scan::Insert)},
      {"keypad point", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, false,
       Scan(Scan::Delete)},
      {"keypad point with Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, true,
       Key(".")},
  };
  for (const Case& c : kCases) {
    // Names the row in a failure. The check below is an EXPECT, so one bad row does not hide the
    // rows after it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(MapKeyPress(c.key, c.scancode, c.modifiers, c.num_lock)), Describe(c.press));
  }
}

// Checks the text half of the input: UTF-8 goes in and one-byte codes come out, those of code page
// 437, such as 132 for a-umlaut. A character without a code still gives one key, Scan::Other, so
// the press is not lost.
TEST(WindowKeys, TextBecomesOneKeyTextPerCharacter) {
  struct Case {
    const char* name;
    std::string utf8;
    // One entry for each character, in order. Text of two characters gives two keys and empty text
    // gives none.
    std::vector<KeyText> keys;
  };
  // In the broken sequence, C3 announces a two-byte character but x cannot continue it, so C3 is
  // dropped and x is still read. The escape ends before the x because x is no hex digit; a letter
  // from a to f there would become part of the escape.
  const Case kCases[] = {
      {"a letter", "a", {"a"}},
      {"a capital A", "A", {"A"}},
      {"a digit", "7", {"7"}},
      {"space", " ", {" "}},
      {"two characters at once", "ab", {"a", "b"}},
      {"Delete as Backspace", "\x7f", {"\b"}},
      {"a-umlaut is code 132", "\xC3\xA4", {"\x84"}},
      {"the pound sign is code 156", "\xC2\xA3", {"\x9C"}},
      {"a box piece is code 201", "\xE2\x95\x94", {"\xC9"}},
      {"a euro sign has no code", "\xE2\x82\xAC", {ExtendedKey(Scan::Other)}},
      {"an emoji has none", "\xF0\x9F\x98\x80", {ExtendedKey(Scan::Other)}},
      {"a broken sequence is skipped", "\xC3x", {"x"}},
      {"nothing", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got;
    for (const KeyText& key : MapText(c.utf8)) got.push_back(Describe(key));
    std::vector<std::string> want;
    for (const KeyText& key : c.keys) want.push_back(Describe(key));
    // Comparing the whole lists checks the number and order of the keys as well as their bytes.
    EXPECT_EQ(got, want);
  }
}

// One SDL event, as the assembler is fed it.
struct Event {
  // Tells which of the assembler's three calls the event becomes. A release uses none of the other
  // fields, and a text event uses only the text.
  enum Kind { Down, Up, Text } kind;
  SDL_Keycode key = SDLK_UNKNOWN;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  Uint16 modifiers = KMOD_NONE;
  // Points at the caller's characters without copying them. The rows pass string literals, which
  // last as long as the program.
  const char* text = "";
};

// The modifiers are those held at this press. They are not carried over from an earlier event, so
// a row that holds Shift must give KMOD_LSHIFT again for the letter.
Event Down(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) {
  return Event{Event::Down, key, scancode, modifiers, ""};
}
// Stands for the release of whichever key is down, since KeyUp takes no argument.
Event Up() {
  return Event{Event::Up};
}
Event Text(const char* text) {
  return Event{Event::Text, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, text};
}

// Plays whole sequences into a KeyAssembler. A letter's key event adds nothing and its text event
// adds the key; Alt+X is the other way round, delivered at the key event with its text dropped.
// The dropping must not last: after F1 is pressed and released, text from an input method comes
// through, and so does the b typed after an arrow that was never released.
TEST(WindowKeys, EveryPressIsDeliveredOnceWhetherOrNotATextEventFollows) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<KeyText> keys;
    // How many KeyDown calls return true. Such presses belong to the face and add no key text.
    int full_screen_switches;
  };
  const Case kCases[] = {
      {"a letter: key then text", {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Up()}, {"a"}, 0},
      {"a capital",
       {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
        Down(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), Text("A"), Up(), Up()},
       {"A"},
       0},
      {"an F-key has no text", {Down(SDLK_F7, SDL_SCANCODE_F7), Up()}, {ExtendedKey(Scan::F7)}, 0},
      {"Alt+X's text is dropped",
       {Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_x, SDL_SCANCODE_X, KMOD_LALT),
        Text("x"), Up(), Up()},
       {ExtendedKey(Scan::Other)},
       0},
      {"the keypad's text is dropped (the system's Num Lock on)",
       {Down(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), Text("8"), Up()},
       {"8"},
       0},
      {"a held key repeats, key and text each time",
       {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Down(SDLK_a, SDL_SCANCODE_A), Text("a"),
        Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Up()},
       {"a", "a", "a"},
       0},
      {"a held arrow repeats",
       {Down(SDLK_UP, SDL_SCANCODE_UP), Down(SDLK_UP, SDL_SCANCODE_UP), Up()},
       {ExtendedKey(Scan::Up), ExtendedKey(Scan::Up)},
       0},
      {"text with no key event of its own (typed by an input method)",
       {Down(SDLK_F1, SDL_SCANCODE_F1), Up(), Text("\xC3\xA4")},
       {ExtendedKey(Scan::F1), "\x84"},
       0},
      {"after a modifier alone", {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), Text("Q")}, {"Q"}, 0},
      {"keys typed quickly overlap",
       {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Down(SDLK_b, SDL_SCANCODE_B), Text("b"), Up(),
        Up()},
       {"a", "b"},
       0},
      {"an arrow between letters",
       {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Down(SDLK_LEFT, SDL_SCANCODE_LEFT),
        Down(SDLK_b, SDL_SCANCODE_B), Text("b")},
       {"a", ExtendedKey(Scan::Left), "b"},
       0},
      {"Esc at once", {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {"\x1b"}, 0},
      {"Alt+Enter and F11 are the face's own",
       {Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), Up(), Down(SDLK_F11, SDL_SCANCODE_F11),
        Up()},
       {},
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh assembler, because some rows end with a key still down and that state
    // would leak into the next row.
    KeyAssembler assembler;
    int switches = 0;
    for (const Event& event : c.events) {
      switch (event.kind) {
        case Event::Down:
          // The last argument is the face's own Num Lock, on in every row, which is why keypad 8
          // is delivered as "8" here and not as Up.
          if (assembler.KeyDown(event.key, event.scancode, event.modifiers, true)) ++switches;
          break;
        case Event::Up:
          assembler.KeyUp();
          break;
        case Event::Text:
          assembler.Text(event.text);
          break;
      }
    }
    std::vector<std::string> got;
    // The keys are read once, after the last event, so they show everything the row delivered in
    // the order it came.
    for (const KeyText& key : assembler.Keys()) got.push_back(Describe(key));
    std::vector<std::string> want;
    for (const KeyText& key : c.keys) want.push_back(Describe(key));
    EXPECT_EQ(got, want);
    EXPECT_EQ(switches, c.full_screen_switches);
  }
}

// F2 is delivered at its key event, so there is a key to clear. No release follows it and z has no
// key event of its own, yet the text typed after Clear must still arrive.
TEST(WindowKeys, ClearingDropsOnlyTheKeysTypedSoFar) {
  KeyAssembler assembler;
  assembler.KeyDown(SDLK_F2, SDL_SCANCODE_F2, KMOD_NONE, true);
  assembler.Clear();
  EXPECT_TRUE(assembler.Keys().empty());
  assembler.Text("z");
  // An ASSERT, because front() on an empty list is undefined and the test must stop before it.
  ASSERT_EQ(assembler.Keys().size(), 1u);
  EXPECT_EQ(assembler.Keys().front(), "z");
}

}  // namespace
}  // namespace talvorin::testing
