// Key events and text events into key texts.
#include "faces/window/window_keys.h"

#include <optional>
#include <utility>

#include "console/cp437.h"

namespace talvorin {

namespace {

KeyPress Deliver(KeyText key) {
  return KeyPress{KeyPress::Action::Deliver, std::move(key)};
}

KeyPress Extended(int scan) {
  return Deliver(ExtendedKey(scan));
}

bool IsModifierOrLock(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The numeric keypad's keys that Num Lock switches, read by where they are
// on the keyboard whatever the system's own Num Lock says.
std::optional<KeyPress> KeypadPress(SDL_Scancode scancode, bool num_lock) {
  // One key of the pad: the character it types with Num Lock on, and the scan code it gives with
  // Num Lock off.
  struct Pad {
    SDL_Scancode scancode;
    char digit;
    int scan;
  };
  // The 5 has no cursor key under it, so with Num Lock off it becomes Scan::Other. Keypad Enter
  // and the arithmetic signs are left out on purpose of the lookup: they give nullopt here, and
  // MapKeyPress handles them further down.
  static constexpr Pad kPad[] = {
      {SDL_SCANCODE_KP_0, '0', Scan::Insert},      {SDL_SCANCODE_KP_1, '1', Scan::End},
      {SDL_SCANCODE_KP_2, '2', Scan::Down},        {SDL_SCANCODE_KP_3, '3', Scan::PageDown},
      {SDL_SCANCODE_KP_4, '4', Scan::Left},        {SDL_SCANCODE_KP_5, '5', Scan::Other},
      {SDL_SCANCODE_KP_6, '6', Scan::Right},       {SDL_SCANCODE_KP_7, '7', Scan::Home},
      {SDL_SCANCODE_KP_8, '8', Scan::Up},          {SDL_SCANCODE_KP_9, '9', Scan::PageUp},
      {SDL_SCANCODE_KP_PERIOD, '.', Scan::Delete},
  };
  for (const Pad& pad : kPad) {
    if (pad.scancode != scancode) continue;
    // Shift and Ctrl are not consulted, so KP_7 is '7' or Home by num_lock alone.
    return num_lock ? Deliver(OrdinaryKey(pad.digit)) : Extended(pad.scan);
  }
  return std::nullopt;
}

// The keys that type nothing and have a key text of their own; shifted or
// with Ctrl they are extended keys the game does not use, as a terminal
// reports them.
std::optional<int> NamedScan(SDL_Keycode key) {
  // SDL numbers F1 to F10 in sequence, and the sum needs Scan to do the same: F3 becomes Scan::F1
  // + 2. F12 has a case of its own, and F11 never gets here because MapKeyPress takes it first.
  if (key >= SDLK_F1 && key <= SDLK_F10) return Scan::F1 + static_cast<int>(key - SDLK_F1);
  switch (key) {
    case SDLK_F12:
      return Scan::F12;
    case SDLK_UP:
      return Scan::Up;
    case SDLK_DOWN:
      return Scan::Down;
    case SDLK_LEFT:
      return Scan::Left;
    case SDLK_RIGHT:
      return Scan::Right;
    case SDLK_HOME:
      return Scan::Home;
    case SDLK_END:
      return Scan::End;
    case SDLK_PAGEUP:
      return Scan::PageUp;
    case SDLK_PAGEDOWN:
      return Scan::PageDown;
    case SDLK_INSERT:
      return Scan::Insert;
    case SDLK_DELETE:
      return Scan::Delete;
    default:
      break;
  }
  if (key >= SDLK_F13 && key <= SDLK_F24) return Scan::Other;
  return std::nullopt;
}

// Appends the key text of one character.
void AddCharacter(char32_t character, std::vector<KeyText>& keys) {
  // Must come before the ASCII branch, which would otherwise pass 127 through as an ordinary
  // character.
  if (character == 127) {
    keys.push_back(OrdinaryKey(Key::Backspace));
  } else if (character < 128) {
    keys.push_back(OrdinaryKey(static_cast<char>(character)));
  } else if (int code = UnicodeToCp437(character); code >= 0) {
    // A negative code means the page has no such character. Codes from 128 up may turn negative in
    // a signed char, so compare them as bytes.
    keys.push_back(OrdinaryKey(static_cast<char>(code)));
  } else {
    keys.push_back(ExtendedKey(Scan::Other));
  }
}

}  // namespace

// The first test that matches wins, so the order matters: modifiers alone, full screen, left Alt,
// keypad, named keys, Ctrl combinations, and last the keys left to their text event.
KeyPress MapKeyPress(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers, bool num_lock) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool left_alt = (modifiers & KMOD_LALT) != 0;
  const bool any_alt = (modifiers & KMOD_ALT) != 0;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;

  if (IsModifierOrLock(key)) return KeyPress{};
  // Has to precede the left Alt test, which would turn Alt+Enter into Scan::Other. Either Alt key
  // will do here.
  if (key == SDLK_F11 || (enter && any_alt)) return KeyPress{KeyPress::Action::FullScreen, {}};
  if (left_alt) return Extended(Scan::Other);
  if (auto pad = KeypadPress(scancode, num_lock)) return *pad;

  if (key == SDLK_ESCAPE) return Deliver(OrdinaryKey(Key::Escape));
  if (enter) return Deliver(OrdinaryKey(Key::Return));
  if (key == SDLK_BACKSPACE) return Deliver(OrdinaryKey(Key::Backspace));
  if (key == SDLK_TAB) return shift ? Extended(Scan::Other) : Deliver(OrdinaryKey(Key::Tab));
  if (auto scan = NamedScan(key)) return Extended(shift || ctrl ? Scan::Other : *scan);

  if (ctrl) {
    if (key >= SDLK_a && key <= SDLK_z) {
      // Letters become the control codes 1 to 26: Ctrl+C is 'c' - 'a' + 1 = 3. The three keys
      // below carry on from there with 27 to 29.
      return Deliver(OrdinaryKey(static_cast<char>(key - SDLK_a + 1)));
    }
    if (key == SDLK_LEFTBRACKET) return Deliver(OrdinaryKey(27));
    if (key == SDLK_BACKSLASH) return Deliver(OrdinaryKey(28));
    if (key == SDLK_RIGHTBRACKET) return Deliver(OrdinaryKey(29));
  }
  // A key that types a character: the text event says which.
  const bool keypad_sign = key == SDLK_KP_PLUS || key == SDLK_KP_MINUS || key == SDLK_KP_MULTIPLY ||
                           key == SDLK_KP_DIVIDE;
  // SDL sets the mask bit in keycodes made from a scancode, for keys with no character of their
  // own. The four keypad signs carry that bit and still type, so they are named one by one.
  if (((key & SDLK_SCANCODE_MASK) == 0 && key != SDLK_UNKNOWN) || keypad_sign) {
    return KeyPress{KeyPress::Action::FromText, {}};
  }
  return KeyPress{};
}

std::vector<KeyText> MapText(std::string_view utf8) {
  std::vector<KeyText> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits tell the length of the sequence; 0 marks a stray continuation byte
    // or a byte that cannot start one.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      // Not UTF-8 after all: skip the byte.
      ++i;
      continue;
    }
    // The shift keeps only the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 that leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      valid = valid && (next & 0xC0) == 0x80;
      character = (character << 6) | (next & 0x3F);
    }
    // After a broken sequence only the lead is skipped, so a good character starting inside it is
    // still read.
    i += valid ? static_cast<std::size_t>(length) : 1;
    if (valid) AddCharacter(character, keys);
  }
  return keys;
}

bool KeyAssembler::KeyDown(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers,
                           bool num_lock) {
  const KeyPress press = MapKeyPress(key, scancode, modifiers, num_lock);
  // A modifier on its own says nothing about the text events that follow.
  drop_text_ =
      press.action == KeyPress::Action::Deliver || press.action == KeyPress::Action::FullScreen;
  if (press.action == KeyPress::Action::Deliver) keys_.push_back(press.key);
  return press.action == KeyPress::Action::FullScreen;
}

// A press such as an arrow brings no text event to use up the flag; without this reset the next
// text could be lost.
void KeyAssembler::KeyUp() {
  drop_text_ = false;
}

void KeyAssembler::Text(std::string_view utf8) {
  // One press drops at most one text event; a repeated key event sets the flag afresh.
  if (drop_text_) {
    drop_text_ = false;
    return;
  }
  for (KeyText& key : MapText(utf8)) keys_.push_back(std::move(key));
}

// The flag goes with the queue, so text arriving after a clear is taken as new.
void KeyAssembler::Clear() {
  keys_.clear();
  drop_text_ = false;
}

}  // namespace talvorin
