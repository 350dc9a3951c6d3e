// Tests of the key translation: curses key codes, typed characters, and the
// decoder that turns stray escape sequences into keys without ever letting
// one reach the game as a lone Esc.
#include "faces/key_decoding/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace talvorin {
namespace {

// A key text with its bytes spelled out, for readable failures.
std::string Spell(const KeyText& key) {
  std::string text = "\"";
  // Taken as unsigned so that bytes above 127 print as positive numbers: 0x82 is spelled \130, not
  // as a negative value.
  for (unsigned char c : key) {
    char part[8];
    // Bytes 32 to 126 appear as they are and the rest as a backslash and a decimal number, so F1,
    // the bytes 0 and 59, is spelled \0; in quotes. The longest part is four characters and fits
    // the buffer.
    std::snprintf(part, sizeof part, c >= 32 && c < 127 ? "%c" : "\\%d", c);
    text += part;
  }
  return text + "\"";
}

std::vector<std::string> Spell(const std::vector<KeyText>& keys) {
  std::vector<std::string> spelled;
  for (const KeyText& key : keys) spelled.push_back(Spell(key));
  return spelled;
}

// Expected where a key was pressed that the game has no text for. This differs from nullopt, which
// means that no key was pressed at all.
const KeyText kOther = ExtendedKey(Scan::Other);

TEST(TranslateFunctionKey, CursesCodesBecomeKeyTexts) {
  const struct {
    const char* name;
    // F11 and F12 are 133 and 134 and do not follow on from F10's 68, which is why F1 to F10 can
    // be checked by a formula in a test of their own.
    int code;
    KeyText want;
  } kCases[] = {
      {"F11", KEY_F(11), ExtendedKey(133)},
      {"F12", KEY_F(12), ExtendedKey(134)},
      {"up", KEY_UP, ExtendedKey(72)},
      {"down", KEY_DOWN, ExtendedKey(80)},
      {"left", KEY_LEFT, ExtendedKey(75)},
      {"right", KEY_RIGHT, ExtendedKey(77)},
      {"home", KEY_HOME, ExtendedKey(71)},
      {"end", KEY_END, ExtendedKey(79)},
      {"page up", KEY_PPAGE, ExtendedKey(73)},
      {"page down", KEY_NPAGE, ExtendedKey(81)},
      {"insert", KEY_IC, ExtendedKey(82)},
      {"delete", KEY_DC, ExtendedKey(83)},
      {"keypad enter", KEY_ENTER, "\r"},
      {"backspace", KEY_BACKSPACE, "\b"},
      {"F13", KEY_F(13), kOther},
      {"back tab", KEY_BTAB, kOther},
      {"print", KEY_PRINT, kOther},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<KeyText> key = TranslateFunctionKey(c.code);
    // Reading an empty optional is undefined, so the test stops here when there is no key.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(Spell(*key), Spell(c.want));
  }
}

TEST(TranslateFunctionKey, F1ToF10AreScanCodes59To68) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    std::optional<KeyText> key = TranslateFunctionKey(KEY_F(n));
    ASSERT_TRUE(key.has_value());
    // The bytes are listed one by one because the text begins with a zero byte. F1 gives 58 + 1 =
    // 59 and F10 gives 58 + 10 = 68.
    EXPECT_EQ(Spell(*key), Spell(KeyText{'\0', static_cast<char>(58 + n)}));
  }
}

TEST(TranslateFunctionKey, ResizeAndMouseAreNoKeys) {
  // These codes arrive through the same call as keys but are events, so they must give nothing,
  // not even kOther as F13 does.
  EXPECT_EQ(TranslateFunctionKey(KEY_RESIZE), std::nullopt);
  EXPECT_EQ(TranslateFunctionKey(KEY_MOUSE), std::nullopt);
}

TEST(TranslateCharacter, TypedCharactersBecomeKeyTexts) {
  const struct {
    const char* name;
    // A Unicode code point. Those above 127 are expected as their code page 437 byte, such as 0xE9
    // as 0x82, and those that page lacks, such as the euro sign, as kOther.
    unsigned int character;
    KeyText want;
  } kCases[] = {
      {"letter", 'a', "a"},
      {"capital", 'Z', "Z"},
      {"space", ' ', " "},
      {"tilde", '~', "~"},
      {"return", 13, "\r"},
      {"escape", 27, "\x1b"},
      {"tab", 9, "\t"},
      {"delete is backspace", 127, "\b"},
      {"e acute", 0xE9, "\x82"},
      {"C cedilla", 0xC7, "\x80"},
      {"pound sign", 0xA3, "\x9C"},
      {"sharp s", 0xDF, "\xE1"},
      {"no-break space", 0xA0, "\xFF"},
      {"euro sign", 0x20AC, kOther},
      {"A macron", 0x100, kOther},
      {"emoji", 0x1F600, kOther},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Spell(TranslateCharacter(c.character)), Spell(c.want));
  }
}

// One result of wget_wch.
struct Input {
  unsigned int value;
  // Needed because the two ranges overlap: the number of a curses key code is also a valid
  // character, and only this flag tells them apart.
  bool function_key;
};

std::vector<Input> Characters(const std::string& text) {
  std::vector<Input> inputs;
  // Each byte becomes one character, so the text should be ASCII; a multi-byte character would
  // arrive in pieces.
  for (unsigned char c : text) inputs.push_back(Input{c, false});
  return inputs;
}

// The left side is taken by value and extended, so rows can chain typed text and function keys in
// the order they arrive.
std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Input> FunctionKey(int code) {
  return {Input{static_cast<unsigned int>(code), true}};
}

// Each call starts with a fresh decoder. Passing false leaves out EndOfInput, so whatever the
// decoder still holds back does not show in the result. The keys are copied out because the
// decoder ends with the call.
std::vector<KeyText> Decode(const std::vector<Input>& inputs, bool end_of_input = true) {
  KeyDecoder decoder;
  for (const Input& input : inputs) decoder.Feed(input.value, input.function_key);
  if (end_of_input) decoder.EndOfInput();
  return {decoder.Keys().begin(), decoder.Keys().end()};
}

TEST(KeyDecoder, EscapeSequencesCursesLeftBecomeOneKey) {
  const KeyText kEscape = "\x1b";
  const struct {
    const char* name;
    // A sequence that is unknown, cut off or broken gives a single kOther, and the key that broke
    // it still counts: Esc [ Esc [ B gives kOther, then Down. The literal for alt-a is split
    // because \x1ba would be read as one hex escape.
    std::vector<Input> inputs;
    std::vector<KeyText> want;
  } kCases[] = {
      {"plain characters", Characters("ab\r"), {"a", "b", "\r"}},
      {"a lone Esc", Characters("\x1b"), {kEscape}},
      {"Esc twice", Characters("\x1b\x1b"), {kEscape, kEscape}},
      {"cursor up", Characters("\x1b[A"), {ExtendedKey(Scan::Up)}},
      {"cursor left", Characters("\x1b[D"), {ExtendedKey(Scan::Left)}},
      {"ctrl-up", Characters("\x1b[1;5A"), {kOther}},
      {"F5", Characters("\x1b[15~"), {ExtendedKey(Scan::F5)}},
      {"Linux console F1", Characters("\x1b[[A"), {ExtendedKey(Scan::F1)}},
      {"Linux console F5", Characters("\x1b[[E"), {ExtendedKey(Scan::F5)}},
      {"Esc [ [ and no key letter", Characters("\x1b[[Z"), {ExtendedKey(Scan::Other)}},
      {"F12", Characters("\x1b[24~"), {ExtendedKey(Scan::F12)}},
      {"delete", Characters("\x1b[3~"), {ExtendedKey(Scan::Delete)}},
      {"unknown tilde number", Characters("\x1b[99~"), {kOther}},
      {"keypad 8", Characters("\x1bOx"), {ExtendedKey(Scan::Up)}},
      {"keypad 4", Characters("\x1bOt"), {ExtendedKey(Scan::Left)}},
      {"keypad 6", Characters("\x1bOv"), {ExtendedKey(Scan::Right)}},
      {"keypad 2", Characters("\x1bOr"), {ExtendedKey(Scan::Down)}},
      {"keypad enter", Characters("\x1bOM"), {"\r"}},
      {"keypad plus", Characters("\x1bOk"), {kOther}},
      {"alt-a",
       Characters("\x1b"
                  "a"),
       {kOther}},
      {"Esc before a decoded function key",
       Characters("\x1b") + FunctionKey(KEY_UP),
       {kEscape, ExtendedKey(Scan::Up)}},
      {"a cut-off control sequence", Characters("\x1b[1;5"), {kOther}},
      {"a cut-off keypad sequence", Characters("\x1bO"), {kOther}},
      {"a control sequence cut off by a decoded key",
       Characters("\x1b[1") + FunctionKey(KEY_F(2)),
       {kOther, ExtendedKey(Scan::F2)}},
      {"a control sequence broken by Return", Characters("\x1b[1\r"), {kOther, "\r"}},
      {"a control sequence broken by Esc",
       Characters("\x1b[\x1b[B"),
       {kOther, ExtendedKey(Scan::Down)}},
      {"keys after a sequence", Characters("\x1b[Cxy"), {ExtendedKey(Scan::Right), "x", "y"}},
      {"resize between keys",
       Characters("a") + FunctionKey(KEY_RESIZE) + Characters("b"),
       {"a", "b"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Spell(Decode(c.inputs)), Spell(c.want));
  }
}

TEST(KeyDecoder, EscIsHeldUntilTheInputEnds) {
  // An Esc may be the start of a sequence, so until more input or the end comes no key is given
  // out.
  EXPECT_EQ(Spell(Decode(Characters("\x1b"), false)), Spell(std::vector<KeyText>{}));
  // The first sequence is complete at its letter A and comes out at once; only the second Esc is
  // held.
  EXPECT_EQ(Spell(Decode(Characters("\x1b[A\x1b"), false)),
            Spell(std::vector<KeyText>{ExtendedKey(Scan::Up)}));
}

TEST(KeyDecoder, ClearForgetsAHalfReadSequence) {
  KeyDecoder decoder;
  decoder.Feed(27, false);
  decoder.Feed('[', false);
  // Without this the A would complete Esc [ A and give Up; after it, the A is an ordinary letter.
  decoder.Clear();
  decoder.Feed('A', false);
  decoder.EndOfInput();
  EXPECT_EQ(Spell(std::vector<KeyText>(decoder.Keys().begin(), decoder.Keys().end())),
            Spell(std::vector<KeyText>{"A"}));
}

TEST(ExtraKeySequences, NameTheKeypadArrowsAndPlainCursorKeys) {
  const struct {
    const char* name;
    std::string sequence;
    int code;
  } kCases[] = {
      {"keypad 8", "\x1bOx", KEY_UP},    {"keypad 4", "\x1bOt", KEY_LEFT},
      {"keypad 6", "\x1bOv", KEY_RIGHT}, {"keypad 2", "\x1bOr", KEY_DOWN},
      {"up", "\x1b[A", KEY_UP},          {"down", "\x1b[B", KEY_DOWN},
      {"right", "\x1b[C", KEY_RIGHT},    {"left", "\x1b[D", KEY_LEFT},
  };
  std::vector<std::pair<std::string, int>> sequences = ExtraKeySequences();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Searched for anywhere in the list, so its order and further entries are free to change.
    EXPECT_NE(std::find(sequences.begin(), sequences.end(), std::pair{c.sequence, c.code}),
              sequences.end());
  }
}

// Whether or not curses takes a sequence, the game sees the same key.
TEST(ExtraKeySequences, DecodeAsTheKeysTheyName) {
  for (const auto& [sequence, code] : ExtraKeySequences()) {
    SCOPED_TRACE(Spell(sequence));
    std::optional<KeyText> named = TranslateFunctionKey(code);
    ASSERT_TRUE(named.has_value());
    // The sequence is fed character by character, as when curses does not recognise it, and must
    // give exactly the one key that its code gives through TranslateFunctionKey. A sequence added
    // to the list without support in the decoder fails here.
    EXPECT_EQ(Spell(Decode(Characters(sequence))), Spell(std::vector<KeyText>{*named}));
  }
}

}  // namespace
}  // namespace talvorin
