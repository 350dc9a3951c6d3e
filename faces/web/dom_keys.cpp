// Keydown events into key texts.
#include "faces/web/dom_keys.h"

#include <optional>
#include <utility>

#include "console/cp437.h"

namespace talvorin {

namespace {

using Action = DomKeyPress::Action;

DomKeyPress Deliver(KeyText key, bool kept) {
  return DomKeyPress{Action::Deliver, std::move(key), kept};
}

DomKeyPress Extended(int scan, bool kept) {
  return Deliver(ExtendedKey(scan), kept);
}

// The keypad's keys that Num Lock switches, by where they sit.
struct PadKey {
  std::string_view code;
  char digit;
  int scan;
};
// Numpad5 has no cursor key under it, so without Num Lock it gives Scan::Other. Keypad keys not
// listed here are read from the event's `key` instead.
constexpr PadKey kPad[] = {
    {"Numpad0", '0', Scan::Insert},       {"Numpad1", '1', Scan::End},
    {"Numpad2", '2', Scan::Down},         {"Numpad3", '3', Scan::PageDown},
    {"Numpad4", '4', Scan::Left},         {"Numpad5", '5', Scan::Other},
    {"Numpad6", '6', Scan::Right},        {"Numpad7", '7', Scan::Home},
    {"Numpad8", '8', Scan::Up},           {"Numpad9", '9', Scan::PageUp},
    {"NumpadDecimal", '.', Scan::Delete},
};

const PadKey* PadKeyAt(std::string_view code) {
  for (const PadKey& pad : kPad) {
    if (pad.code == code) return &pad;
  }
  return nullptr;
}

// The keys that type nothing and have a key text of their own.
struct NamedKey {
  std::string_view key;
  int scan;
  bool game_key;  // one the page keeps from the browser
};
// F11 is left out because MapDomKey turns it away before it looks at this table's result.
constexpr NamedKey kNamed[] = {
    {"F1", Scan::F1, true},
    {"F2", Scan::F2, true},
    {"F3", Scan::F3, true},
    {"F4", Scan::F4, true},
    {"F5", Scan::F5, true},
    {"F6", Scan::F6, true},
    {"F7", Scan::F7, true},
    {"F8", Scan::F8, true},
    {"F9", Scan::F9, true},
    {"F10", Scan::F10, true},
    {"F12", Scan::F12, false},
    {"ArrowUp", Scan::Up, true},
    {"ArrowDown", Scan::Down, true},
    {"ArrowLeft", Scan::Left, true},
    {"ArrowRight", Scan::Right, true},
    {"Home", Scan::Home, true},
    {"End", Scan::End, true},
    {"PageUp", Scan::PageUp, true},
    {"PageDown", Scan::PageDown, true},
    {"Insert", Scan::Insert, true},
    {"Delete", Scan::Delete, true},
};

const NamedKey* NamedKeyOf(std::string_view key) {
  for (const NamedKey& named : kNamed) {
    if (named.key == key) return &named;
  }
  return nullptr;
}

// F13 to F24: extended keys no routine of the game acts on.
bool IsHighFunctionKey(std::string_view key) {
  // Keeps F1 to F9 and longer names out, so that key[1] and key[2] exist below.
  if (key.size() != 3 || key[0] != 'F') return false;
  const int number = (key[1] - '0') * 10 + (key[2] - '0');
  return key[1] >= '1' && key[1] <= '2' && key[2] >= '0' && key[2] <= '9' && number >= 13 &&
         number <= 24;
}

// The one character that `key` names, or nothing when it names more than
// one or is not UTF-8 (then it is a key name such as "Shift" or "Dead").
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const unsigned char lead = static_cast<unsigned char>(key[0]);
  // The lead byte tells how many bytes the character takes; 0 marks a byte that cannot start one.
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // The character must fill the whole key: "Shift" starts with a one-byte character but has five
  // bytes, so it is a name.
  if (length == 0 || length != key.size()) return std::nullopt;
  // The mask drops the length bits of the lead byte. For é, bytes C3 A9, it leaves 3, and the loop
  // makes (3 << 6) | 0x29 = 0xE9.
  char32_t character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(key[k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    character = (character << 6) | (next & 0x3F);
  }
  return character;
}

// The key text of a typed character: ASCII as it is, other characters as
// their code page 437 code, and one that code page lacks as an extended
// key the game ignores.
KeyText CharacterKey(char32_t character) {
  if (character < 128) return OrdinaryKey(static_cast<char>(character));
  // A negative code means that the code page lacks the character. é gives 130, which is delivered
  // as one byte.
  if (int code = UnicodeToCp437(character); code >= 0) {
    return OrdinaryKey(static_cast<char>(code));
  }
  return ExtendedKey(Scan::Other);
}

}  // namespace

// The order of the tests decides the result: system combinations and F11 first, then Alt, the
// keypad by position, the named keys, and last the characters. An earlier test takes the press
// from all later ones.
DomKeyPress MapDomKey(const DomKeyEvent& event, bool num_lock) {
  const std::string_view key = event.key;
  const bool enter = key == "Enter";
  const PadKey* pad = PadKeyAt(event.code);
  const NamedKey* named = NamedKeyOf(key);
  // Worked out before the branches because the Alt branch needs it to decide what the page keeps.
  const bool game_key = pad != nullptr || (named != nullptr && named->game_key) || enter ||
                        key == "Escape" || key == "Tab" || key == "Backspace";

  if (event.meta) return DomKeyPress{};
  // F11 is the browser's own full screen.
  if (key == "F11") return DomKeyPress{};
  // Must come before the general Alt test, which would take Enter as a game key and deliver
  // Scan::Other.
  if (enter && event.alt) return DomKeyPress{Action::FullScreen, {}, true};
  if (event.alt) {
    // Alt with a key that types or has a name reaches the game as Scan::Other, whatever the key.
    // Alt+F4 is kept from the browser, Alt+D is not. Alt with a bare modifier such as "Shift"
    // gives Nothing.
    if (game_key || SingleCharacter(key) || named != nullptr || IsHighFunctionKey(key)) {
      return Extended(Scan::Other, game_key);
    }
    return DomKeyPress{};
  }
  // Comes before the named keys: Numpad8 may report "ArrowUp" or "8" as its `key`, depending on
  // the system's Num Lock, and the branches below would follow that instead of `num_lock`.
  if (pad != nullptr) {
    return num_lock ? Deliver(OrdinaryKey(pad->digit), true) : Extended(pad->scan, true);
  }

  if (key == "Escape") return Deliver(OrdinaryKey(Key::Escape), true);
  if (enter) return Deliver(OrdinaryKey(Key::Return), true);
  if (key == "Backspace") return Deliver(OrdinaryKey(Key::Backspace), true);
  if (key == "Tab") {
    return event.shift ? Extended(Scan::Other, true) : Deliver(OrdinaryKey(Key::Tab), true);
  }
  if (named != nullptr) {
    // Shift or Ctrl changes the key text but not who keeps the press: Shift+F5 gives Scan::Other
    // and is still kept.
    return Extended(event.shift || event.ctrl ? Scan::Other : named->scan, named->game_key);
  }
  if (IsHighFunctionKey(key)) return Extended(Scan::Other, false);

  const std::optional<char32_t> character = SingleCharacter(key);
  // A modifier pressed alone, a dead key or an empty `key` ends here as Nothing.
  if (!character) return DomKeyPress{};
  if (event.ctrl) {
    const char32_t c = *character;
    // Ctrl and a letter give its place in the alphabet: Ctrl+C is 99 - 97 + 1 = 3. The capitals
    // are tested too, since Shift or Caps Lock changes what `key` reports.
    if (c >= 'a' && c <= 'z') return Deliver(OrdinaryKey(static_cast<char>(c - 'a' + 1)), false);
    if (c >= 'A' && c <= 'Z') return Deliver(OrdinaryKey(static_cast<char>(c - 'A' + 1)), false);
    if (c == '[') return Deliver(OrdinaryKey(27), false);
    if (c == '\\') return Deliver(OrdinaryKey(28), false);
    if (c == ']') return Deliver(OrdinaryKey(29), false);
    // As the window face's text: Ctrl and a digit types the digit.
    return Deliver(CharacterKey(c), false);
  }
  return Deliver(CharacterKey(*character), true);
}

}  // namespace talvorin

namespace talvorin {

namespace {

struct ScanName {
  int scan;
  const char* name;
};
// Scan::Other has no entry, so KeyName gives an empty name for it.
constexpr ScanName kScanNames[] = {
    {Scan::F1, "F1"},       {Scan::F2, "F2"},         {Scan::F3, "F3"},
    {Scan::F4, "F4"},       {Scan::F5, "F5"},         {Scan::F6, "F6"},
    {Scan::F7, "F7"},       {Scan::F8, "F8"},         {Scan::F9, "F9"},
    {Scan::F10, "F10"},     {Scan::F11, "F11"},       {Scan::F12, "F12"},
    {Scan::Left, "\u2190"}, {Scan::Right, "\u2192"},  {Scan::Up, "\u2191"},
    {Scan::Down, "\u2193"}, {Scan::Home, "Home"},     {Scan::End, "End"},
    {Scan::PageUp, "PgUp"}, {Scan::PageDown, "PgDn"}, {Scan::Insert, "Ins"},
    {Scan::Delete, "Del"},
};

// Writes at most three bytes, so the character must not be above 0xFFFF; those of code page 437
// all lie below. The left arrow, 0x2190, becomes E2 86 90.
void AppendUtf8(char32_t character, std::string& text) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

std::string KeyName(const KeyText& key) {
  // An extended key is two characters with a zero first; an ordinary key is one.
  if (key.size() == 2 && key[0] == '\0') {
    for (const ScanName& each : kScanNames) {
      if (IsExtended(key, each.scan)) return each.name;
    }
    return {};
  }
  if (key.size() != 1) return {};
  // These names must be picked before the control code test below, which would leave Esc, Return,
  // Tab and Backspace without one.
  switch (key[0]) {
    case Key::Escape:
      return "Esc";
    case Key::Return:
      return "Return";
    case Key::Tab:
      return "Tab";
    case Key::Backspace:
      return "Backspace";
    case ' ':
      return "Space";
    default:
      break;
  }
  // Unsigned, so that codes from 128 up do not turn negative where char is signed and pass for
  // control codes: 130 has to reach the name é.
  const auto code = static_cast<unsigned char>(key[0]);
  if (code < 0x20 || code == 0x7F) return {};
  std::string name;
  AppendUtf8(Cp437ToUnicode(code), name);
  return name;
}

}  // namespace talvorin
