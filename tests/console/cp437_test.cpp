// Tests of the code page 437 tables: the Unicode character of each code and
// back, the right halves of doubled 40-column cells, and the stand-ins for
// terminals without Unicode. The box-drawing expectations come from each
// character's arms as its Unicode name describes them.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>

namespace talvorin {
namespace {

// Checks the code page tables against two hand-written tables, one giving the arms of the
// box-drawing characters, the other the properties of the blocks. Most tests walk the codes, turn
// each into its Unicode character, look that up in the tables and work out the expected right half
// or line-drawing letter from the entry found. These lookups therefore rest on Cp437ToUnicode,
// which has tests of its own, and on the coverage test, which shows that no box or block code
// slips past them. Characters are mostly compared as U+XXXX text so that a failure names the code
// point.
std::string Hex(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

// The box-drawing characters of code page 437 and their arms, in the order
// up, down, left, right: '-' none, 's' single (light), 'd' double.
struct BoxCharacter {
  char32_t character;
  const char* name;
  const char* arms;
};

// An entry's arms decide two expectations: the fourth letter gives the right half of a doubled
// cell, and the presence of each arm gives the line-drawing letter. Entries must not repeat, since
// the coverage test compares the table's size with the number of codes found.
constexpr BoxCharacter kBoxCharacters[] = {
    {U'\u2500', "LIGHT HORIZONTAL", "--ss"},
    {U'\u2502', "LIGHT VERTICAL", "ss--"},
    {U'\u250C', "LIGHT DOWN AND RIGHT", "-s-s"},
    {U'\u2510', "LIGHT DOWN AND LEFT", "-ss-"},
    {U'\u2514', "LIGHT UP AND RIGHT", "s--s"},
    {U'\u2518', "LIGHT UP AND LEFT", "s-s-"},
    {U'\u251C', "LIGHT VERTICAL AND RIGHT", "ss-s"},
    {U'\u2524', "LIGHT VERTICAL AND LEFT", "sss-"},
    {U'\u252C', "LIGHT DOWN AND HORIZONTAL", "-sss"},
    {U'\u2534', "LIGHT UP AND HORIZONTAL", "s-ss"},
    {U'\u253C', "LIGHT VERTICAL AND HORIZONTAL", "ssss"},
    {U'\u2550', "DOUBLE HORIZONTAL", "--dd"},
    {U'\u2551', "DOUBLE VERTICAL", "dd--"},
    {U'\u2552', "DOWN SINGLE AND RIGHT DOUBLE", "-s-d"},
    {U'\u2553', "DOWN DOUBLE AND RIGHT SINGLE", "-d-s"},
    {U'\u2554', "DOUBLE DOWN AND RIGHT", "-d-d"},
    {U'\u2555', "DOWN SINGLE AND LEFT DOUBLE", "-sd-"},
    {U'\u2556', "DOWN DOUBLE AND LEFT SINGLE", "-ds-"},
    {U'\u2557', "DOUBLE DOWN AND LEFT", "-dd-"},
    {U'\u2558', "UP SINGLE AND RIGHT DOUBLE", "s--d"},
    {U'\u2559', "UP DOUBLE AND RIGHT SINGLE", "d--s"},
    {U'\u255A', "DOUBLE UP AND RIGHT", "d--d"},
    {U'\u255B', "UP SINGLE AND LEFT DOUBLE", "s-d-"},
    {U'\u255C', "UP DOUBLE AND LEFT SINGLE", "d-s-"},
    {U'\u255D', "DOUBLE UP AND LEFT", "d-d-"},
    {U'\u255E', "VERTICAL SINGLE AND RIGHT DOUBLE", "ss-d"},
    {U'\u255F', "VERTICAL DOUBLE AND RIGHT SINGLE", "dd-s"},
    {U'\u2560', "DOUBLE VERTICAL AND RIGHT", "dd-d"},
    {U'\u2561', "VERTICAL SINGLE AND LEFT DOUBLE", "ssd-"},
    {U'\u2562', "VERTICAL DOUBLE AND LEFT SINGLE", "dds-"},
    {U'\u2563', "DOUBLE VERTICAL AND LEFT", "ddd-"},
    {U'\u2564', "DOWN SINGLE AND HORIZONTAL DOUBLE", "-sdd"},
    {U'\u2565', "DOWN DOUBLE AND HORIZONTAL SINGLE", "-dss"},
    {U'\u2566', "DOUBLE DOWN AND HORIZONTAL", "-ddd"},
    {U'\u2567', "UP SINGLE AND HORIZONTAL DOUBLE", "s-dd"},
    {U'\u2568', "UP DOUBLE AND HORIZONTAL SINGLE", "d-ss"},
    {U'\u2569', "DOUBLE UP AND HORIZONTAL", "d-dd"},
    {U'\u256A', "VERTICAL SINGLE AND HORIZONTAL DOUBLE", "ssdd"},
    {U'\u256B', "VERTICAL DOUBLE AND HORIZONTAL SINGLE", "ddss"},
    {U'\u256C', "DOUBLE VERTICAL AND HORIZONTAL", "dddd"},
};

// The block elements of code page 437: whether the glyph looks the same all
// across the cell (so a doubled cell repeats it), and its line-drawing stand-in.
struct BlockCharacter {
  char32_t character;
  const char* name;
  // True for the upper and lower halves, which are cut across the height, and false for the left
  // and right halves, whose second cell would differ from the first.
  bool even_across;
  // A letter of the VT100 alternate character set as curses extends it: '0' is the solid block and
  // 'a' the checkerboard, so the half blocks become full ones and the three shades look alike.
  char narrow;
};

constexpr BlockCharacter kBlockCharacters[] = {
    {U'\u2588', "FULL BLOCK", true, '0'},        {U'\u2580', "UPPER HALF BLOCK", true, '0'},
    {U'\u2584', "LOWER HALF BLOCK", true, '0'},  {U'\u258C', "LEFT HALF BLOCK", false, '0'},
    {U'\u2590', "RIGHT HALF BLOCK", false, '0'}, {U'\u2591', "LIGHT SHADE", true, 'a'},
    {U'\u2592', "MEDIUM SHADE", true, 'a'},      {U'\u2593', "DARK SHADE", true, 'a'},
};

// Null means the character is not a box character; the tests use that to choose their branch, so
// it is no failure in itself.
const BoxCharacter* FindBox(char32_t character) {
  for (const BoxCharacter& box : kBoxCharacters) {
    if (box.character == character) return &box;
  }
  return nullptr;
}

const BlockCharacter* FindBlock(char32_t character) {
  for (const BlockCharacter& block : kBlockCharacters) {
    if (block.character == character) return &block;
  }
  return nullptr;
}

// The VT100 line-drawing letter of the single-line glyph with the same arms.
char LineLetterFor(const char* arms) {
  // Single and double arms count alike here, because the line-drawing set has single lines only.
  bool up = arms[0] != '-', down = arms[1] != '-', left = arms[2] != '-', right = arms[3] != '-';
  static const std::map<std::string, char> kByArms = {
      {"UD", 'x'},  {"LR", 'q'},  {"DR", 'l'},  {"DL", 'k'},  {"UR", 'm'},   {"UL", 'j'},
      {"UDR", 't'}, {"UDL", 'u'}, {"DLR", 'w'}, {"ULR", 'v'}, {"UDLR", 'n'},
  };
  // The letters are joined in the order up, down, left, right, and the map's keys must be spelled
  // in the same order. For example "-d-s" gives "DR" and so 'l', the same corner as the all-single
  // "-s-s".
  std::string key =
      std::string(up ? "U" : "") + (down ? "D" : "") + (left ? "L" : "") + (right ? "R" : "");
  auto found = kByArms.find(key);
  // '?' is not among the line-drawing letters, so arms missing from the map make the comparison
  // fail instead of passing unnoticed.
  return found == kByArms.end() ? '?' : found->second;
}

// Fixed points written out by hand, with samples from the pictures below 32, the accented letters,
// the line characters and the symbols at the end. The other tests mostly check consistency, which
// a wrong but consistent table could pass.
TEST(Cp437ToUnicode, KnownCodes) {
  const struct {
    const char* name;
    int code;
    char32_t want;
  } kCases[] = {
      {"letter A", 0x41, U'A'},
      {"space", 0x20, U' '},
      {"tilde", 0x7E, U'~'},
      {"white smiling face", 1, U'\u263A'},
      {"heart", 3, U'\u2665'},
      {"eighth note", 13, U'\u266A'},
      {"up arrow", 24, U'\u2191'},
      {"down-pointing triangle", 31, U'\u25BC'},
      {"house", 127, U'\u2302'},
      {"C cedilla", 128, U'\u00C7'},
      {"e acute", 130, U'\u00E9'},
      {"pound sign", 156, U'\u00A3'},
      {"peseta sign", 158, U'\u20A7'},
      {"reversed not sign", 169, U'\u2310'},
      {"light shade", 176, U'\u2591'},
      {"medium shade", 177, U'\u2592'},
      {"dark shade", 178, U'\u2593'},
      {"light vertical", 179, U'\u2502'},
      {"double vertical", 186, U'\u2551'},
      {"light horizontal", 196, U'\u2500'},
      {"double down and right", 201, U'\u2554'},
      {"double horizontal", 205, U'\u2550'},
      {"full block", 219, U'\u2588'},
      {"sharp s", 225, U'\u00DF'},
      {"pi", 227, U'\u03C0'},
      {"infinity", 236, U'\u221E'},
      {"degree sign", 248, U'\u00B0'},
      {"bullet operator", 249, U'\u2219'},
      {"middle dot", 250, U'\u00B7'},
      {"black square", 254, U'\u25A0'},
      {"no-break space", 255, U'\u00A0'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(Cp437ToUnicode(static_cast<unsigned char>(c.code))), Hex(c.want));
  }
}

TEST(Cp437ToUnicode, PrintableAsciiIsItself) {
  // Stops at 126, since 127 is the house and not the ASCII delete.
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(code)), static_cast<char32_t>(code))
        << code;
  }
}

// The way back from Unicode can only be exact if no character belongs to two codes. Code 0 is left
// out here and in the round trip below.
TEST(Cp437ToUnicode, NoTwoCodesShareACharacter) {
  std::map<char32_t, int> first_code;
  for (int code = 1; code < 256; ++code) {
    char32_t character = Cp437ToUnicode(static_cast<unsigned char>(code));
    EXPECT_NE(character, U'\0') << code;
    // A refused emplace leaves the earlier entry in place, so `it` then points at the code that
    // had the character first and the message can name both.
    auto [it, inserted] = first_code.emplace(character, code);
    EXPECT_TRUE(inserted) << "codes " << it->second << " and " << code << " both show "
                          << Hex(character);
  }
}

TEST(UnicodeToCp437, InvertsCp437ToUnicode) {
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(code))), code) << code;
  }
}

// The last two cases guard against passing low values straight through: codes 1 and 127 show
// pictures, so the control characters with the same numbers have no code of their own.
TEST(UnicodeToCp437, CharactersWithoutACodeGiveMinusOne) {
  const struct {
    const char* name;
    char32_t character;
  } kCases[] = {
      {"euro sign", U'\u20AC'},
      {"A macron", U'\u0100'},
      {"heavy horizontal", U'\u2501'},
      {"replacement character", U'\uFFFD'},
      {"emoji", U'\U0001F600'},
      {"control character 1 (code 1 is a face)", U'\u0001'},
      {"delete (code 127 is a house)", U'\u007F'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnicodeToCp437(c.character), -1);
  }
}

// Every code page 437 character between U+2500 and U+259F is in one of the
// two tables above, so the tests below judge every such code.
TEST(Cp437Tables, TheBoxAndBlockTablesCoverTheCodePage) {
  int boxes = 0, blocks = 0;
  for (int code = 0; code < 256; ++code) {
    char32_t character = Cp437ToUnicode(static_cast<unsigned char>(code));
    // The ranges are Unicode's Box Drawing and Block Elements. The black square of code 254,
    // U+25A0, lies just past the second and is counted in neither.
    if (character >= U'\u2500' && character <= U'\u257F') {
      ++boxes;
      EXPECT_NE(FindBox(character), nullptr) << code << " " << Hex(character);
    }
    if (character >= U'\u2580' && character <= U'\u259F') {
      ++blocks;
      EXPECT_NE(FindBlock(character), nullptr) << code << " " << Hex(character);
    }
  }
  // The lookups above show that no code lacks an entry; equal counts show the reverse, that the
  // tables hold no repeated entry and none the code page does not have.
  EXPECT_EQ(boxes, static_cast<int>(std::size(kBoxCharacters)));
  EXPECT_EQ(blocks, static_cast<int>(std::size(kBlockCharacters)));
}

TEST(RightHalfOf, FollowsTheGlyphsRightArm) {
  for (int code = 0; code < 256; ++code) {
    char32_t character = Cp437ToUnicode(static_cast<unsigned char>(code));
    // Space stays the expectation for three kinds: ordinary characters, box characters without a
    // right arm, and the left and right half blocks.
    RightHalf want = RightHalf::Space;
    std::string what = "no box or block character";
    if (const BoxCharacter* box = FindBox(character)) {
      what = box->name;
      // Only the right arm matters, whatever the verticals are: code 199 has arms "dd-s", a double
      // vertical with a single arm, and expects Single.
      if (box->arms[3] == 's') want = RightHalf::Single;
      if (box->arms[3] == 'd') want = RightHalf::Double;
    } else if (const BlockCharacter* block = FindBlock(character)) {
      what = block->name;
      if (block->even_across) want = RightHalf::Repeat;
    }
    EXPECT_EQ(RightHalfOf(static_cast<unsigned char>(code)), want)
        << "code " << code << " " << Hex(character) << " " << what;
  }
}

// The codes are given as bytes here, so these cases hold without Cp437ToUnicode or the tables
// above, and a mistake shared by those cannot hide.
TEST(RightHalfOf, NamedExamples) {
  const struct {
    const char* name;
    const char* codes;
    RightHalf want;
  } kCases[] = {
      {"single right arm", "\xC4\xC0\xC1\xC2\xC3\xC5\xDA", RightHalf::Single},
      {"single right arm on double verticals", "\xC7\xD0\xD2\xD3\xD6\xD7", RightHalf::Single},
      {"double right arm", "\xCD\xC8\xC9\xCA\xCB\xCC\xCE", RightHalf::Double},
      {"double right arm on single verticals", "\xC6\xCF\xD1\xD4\xD5\xD8", RightHalf::Double},
      {"even fills", "\xDB\xDF\xDC\xB0\xB1\xB2", RightHalf::Repeat},
      {"nothing on the right", "Az0\xB3\xBA\xBF\xBB\xD9\xBC\xB4\xB9\xFE\xDD\xDE", RightHalf::Space},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* p = c.codes; *p != '\0'; ++p) {
      // The cast comes before the widening because a plain char may be signed, and codes such as
      // 0xC4 would then print as negative numbers.
      EXPECT_EQ(RightHalfOf(static_cast<unsigned char>(*p)), c.want)
          << "code " << int{static_cast<unsigned char>(*p)};
    }
  }
}

// The expectation is built on RightHalfOf, so this checks only that the two functions agree; the
// two tests before it judge RightHalfOf itself. Code 201 is Double and wants U+2550, while code
// 219 is Repeat and wants its own full block again.
TEST(RightHalfCharacter, ShowsTheArmTheFillOrNothing) {
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<unsigned char>(code);
    char32_t want = U' ';
    switch (RightHalfOf(byte)) {
      case RightHalf::Single:
        want = U'\u2500';
        break;
      case RightHalf::Double:
        want = U'\u2550';
        break;
      case RightHalf::Repeat:
        want = Cp437ToUnicode(byte);
        break;
      case RightHalf::Space:
        break;
    }
    EXPECT_EQ(Hex(RightHalfCharacter(byte)), Hex(want)) << "code " << code;
  }
}

TEST(NarrowGlyphOf, AsciiStaysItself) {
  for (int code = 32; code < 127; ++code) {
    NarrowGlyph glyph = NarrowGlyphOf(static_cast<unsigned char>(code));
    EXPECT_FALSE(glyph.line_drawing) << code;
    EXPECT_EQ(glyph.value, static_cast<char>(code)) << code;
  }
}

// Codes found in neither table are passed over here; the next test still holds them to the
// printable range.
TEST(NarrowGlyphOf, BoxAndBlockCharactersBecomeLineDrawing) {
  for (int code = 0; code < 256; ++code) {
    char32_t character = Cp437ToUnicode(static_cast<unsigned char>(code));
    NarrowGlyph glyph = NarrowGlyphOf(static_cast<unsigned char>(code));
    if (const BoxCharacter* box = FindBox(character)) {
      SCOPED_TRACE(box->name);
      EXPECT_TRUE(glyph.line_drawing) << code;
      // For code 199 the arms "dd-s" give the key "UDR" and the letter 't', the single-line tee.
      EXPECT_EQ(glyph.value, LineLetterFor(box->arms)) << code;
    } else if (const BlockCharacter* block = FindBlock(character)) {
      SCOPED_TRACE(block->name);
      EXPECT_TRUE(glyph.line_drawing) << code;
      EXPECT_EQ(glyph.value, block->narrow) << code;
    }
  }
}

// Covers all 256 codes, including those with no expected glyph elsewhere. A control character sent
// to a terminal would act on it instead of showing something, and a letter outside the alternate
// set has no line-drawing shape to show.
TEST(NarrowGlyphOf, AlwaysPrintable) {
  // The letters curses' alternate character set knows.
  const std::string kLineDrawingLetters = "+,-.0`afghijklmnopqrstuvwxyz{|}~";
  for (int code = 0; code < 256; ++code) {
    NarrowGlyph glyph = NarrowGlyphOf(static_cast<unsigned char>(code));
    // Where char is signed, a value from 128 up is negative and fails this lower bound; where it
    // is unsigned, it fails the upper one.
    EXPECT_GE(glyph.value, ' ') << code;
    EXPECT_LE(glyph.value, '~') << code;
    if (glyph.line_drawing) {
      EXPECT_NE(kLineDrawingLetters.find(glyph.value), std::string::npos)
          << code << " gives " << glyph.value;
    }
  }
}

}  // namespace
}  // namespace talvorin
