// The code page 437 tables.
#include "console/cp437.h"

#include <algorithm>
#include <array>

namespace talvorin {

namespace {

// Codes 0-31 and 127-255; 32-126 are ASCII.
constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Indexed by code minus 127, so the 129 entries run from 127 to 255; the numbers between them give
// the code of the entry that follows. Code 196, for example, is entry 69, the single horizontal
// line. The declared size rejects an extra entry, but a missing one would leave a zero at the end
// and shift every code after the gap.
constexpr char32_t kHigh[129] = {
    U'\u2302',
    // 128
    U'\u00C7',
    U'\u00FC',
    U'\u00E9',
    U'\u00E2',
    U'\u00E4',
    U'\u00E0',
    U'\u00E5',
    U'\u00E7',
    U'\u00EA',
    U'\u00EB',
    U'\u00E8',
    U'\u00EF',
    U'\u00EE',
    U'\u00EC',
    U'\u00C4',
    U'\u00C5',
    // 144
    U'\u00C9',
    U'\u00E6',
    U'\u00C6',
    U'\u00F4',
    U'\u00F6',
    U'\u00F2',
    U'\u00FB',
    U'\u00F9',
    U'\u00FF',
    U'\u00D6',
    U'\u00DC',
    U'\u00A2',
    U'\u00A3',
    U'\u00A5',
    U'\u20A7',
    U'\u0192',
    // 160
    U'\u00E1',
    U'\u00ED',
    U'\u00F3',
    U'\u00FA',
    U'\u00F1',
    U'\u00D1',
    U'\u00AA',
    U'\u00BA',
    U'\u00BF',
    U'\u2310',
    U'\u00AC',
    U'\u00BD',
    U'\u00BC',
    U'\u00A1',
    U'\u00AB',
    U'\u00BB',
    // 176
    U'\u2591',
    U'\u2592',
    U'\u2593',
    U'\u2502',
    U'\u2524',
    U'\u2561',
    U'\u2562',
    U'\u2556',
    U'\u2555',
    U'\u2563',
    U'\u2551',
    U'\u2557',
    U'\u255D',
    U'\u255C',
    U'\u255B',
    U'\u2510',
    // 192
    U'\u2514',
    U'\u2534',
    U'\u252C',
    U'\u251C',
    U'\u2500',
    U'\u253C',
    U'\u255E',
    U'\u255F',
    U'\u255A',
    U'\u2554',
    U'\u2569',
    U'\u2566',
    U'\u2560',
    U'\u2550',
    U'\u256C',
    U'\u2567',
    // 208
    U'\u2568',
    U'\u2564',
    U'\u2565',
    U'\u2559',
    U'\u2558',
    U'\u2552',
    U'\u2553',
    U'\u256B',
    U'\u256A',
    U'\u2518',
    U'\u250C',
    U'\u2588',
    U'\u2584',
    U'\u258C',
    U'\u2590',
    U'\u2580',
    // 224
    U'\u03B1',
    U'\u00DF',
    U'\u0393',
    U'\u03C0',
    U'\u03A3',
    U'\u03C3',
    U'\u00B5',
    U'\u03C4',
    U'\u03A6',
    U'\u0398',
    U'\u03A9',
    U'\u03B4',
    U'\u221E',
    U'\u03C6',
    U'\u03B5',
    U'\u2229',
    // 240
    U'\u2261',
    U'\u00B1',
    U'\u2265',
    U'\u2264',
    U'\u2320',
    U'\u2321',
    U'\u00F7',
    U'\u2248',
    U'\u00B0',
    U'\u2219',
    U'\u00B7',
    U'\u221A',
    U'\u207F',
    U'\u00B2',
    U'\u25A0',
    U'\u00A0',
};

}  // namespace

// Defined for all 256 codes. Codes 0 and 32 both give a plain space, while 255 gives the no-break
// space U+00A0.
char32_t Cp437ToUnicode(unsigned char code) {
  if (code < 32) return kLow[code];
  // The test stops short of 127, which is no printable ASCII character here but the first entry of
  // kHigh.
  if (code < 127) return code;
  return kHigh[code - 127];
}

// Runs the forward mapping over the codes until one matches, so the tables stay the one source for
// both directions.
int UnicodeToCp437(char32_t character) {
  // Answering ASCII first also settles the space: it comes back as 32, where the search below
  // would find code 0.
  if (character >= 32 && character < 127) return static_cast<int>(character);
  for (int code = 0; code < 256; ++code) {
    // These codes stand for themselves, and such characters were answered above, so none of them
    // can match here.
    if (code >= 32 && code < 127) continue;
    if (Cp437ToUnicode(static_cast<unsigned char>(code)) == character) return code;
  }
  return -1;
}

// Sorts codes by what touches the right edge of the cell; the weight of the vertical stroke does
// not count. Code 199 has a double vertical but a single right arm, so it is Single, and 198 is
// the reverse.
RightHalf RightHalfOf(unsigned char code) {
  switch (code) {
    // Single right arm: ─ └ ┴ ┬ ├ ┼ ┌ and the double-vertical forms ╟ ╨ ╥ ╙ ╓ ╫.
    case 196:
    case 192:
    case 193:
    case 194:
    case 195:
    case 197:
    case 218:
    case 199:
    case 208:
    case 210:
    case 211:
    case 214:
    case 215:
      return RightHalf::Single;
    // Double right arm: ═ ╚ ╔ ╩ ╦ ╠ ╬ and the single-vertical forms ╞ ╧ ╤ ╘ ╒ ╪.
    case 205:
    case 200:
    case 201:
    case 202:
    case 203:
    case 204:
    case 206:
    case 198:
    case 207:
    case 209:
    case 212:
    case 213:
    case 216:
      return RightHalf::Double;
    // Even fills: █ ▀ ▄ ░ ▒ ▓.
    case 219:
    case 223:
    case 220:
    case 176:
    case 177:
    case 178:
      return RightHalf::Repeat;
    // Also takes the half blocks 221 and 222, which are filled on one side only, unlike the even
    // fills above.
    default:
      return RightHalf::Space;
  }
}

char32_t RightHalfCharacter(unsigned char code) {
  switch (RightHalfOf(code)) {
    case RightHalf::Single:
      return U'\u2500';
    case RightHalf::Double:
      return U'\u2550';
    case RightHalf::Repeat:
      // A fill shows the same glyph in both columns: code 177 gives U+2592 again.
      return Cp437ToUnicode(code);
    // With each enumerator listed and no default, a compiler can warn when a new one is left out;
    // the return below serves this case.
    case RightHalf::Space:
      break;
  }
  return U' ';
}

// Tries printable ASCII, then the line-drawing set, then the plain table, then the blanks, and
// ends with a question mark, so every code gets some glyph. The caller must heed line_drawing: 'q'
// with it set is a horizontal line, without it the letter q.
NarrowGlyph NarrowGlyphOf(unsigned char code) {
  if (code >= 32 && code < 127) return NarrowGlyph{false, static_cast<char>(code)};
  auto lines = [](char letter) { return NarrowGlyph{true, letter}; };
  switch (code) {
    // Double lines become single ones.
    case 179:
    case 186:
      return lines('x');  // │ ║
    case 196:
    case 205:
      return lines('q');  // ─ ═
    case 218:
    case 201:
    case 213:
    case 214:
      return lines('l');  // ┌ ╔ ╒ ╓
    case 191:
    case 187:
    case 183:
    case 184:
      return lines('k');  // ┐ ╗ ╖ ╕
    case 192:
    case 200:
    case 211:
    case 212:
      return lines('m');  // └ ╚ ╙ ╘
    case 217:
    case 188:
    case 189:
    case 190:
      return lines('j');  // ┘ ╝ ╜ ╛
    case 195:
    case 204:
    case 198:
    case 199:
      return lines('t');  // ├ ╠ ╞ ╟
    case 180:
    case 185:
    case 181:
    case 182:
      return lines('u');  // ┤ ╣ ╡ ╢
    case 194:
    case 203:
    case 209:
    case 210:
      return lines('w');  // ┬ ╦ ╤ ╥
    case 193:
    case 202:
    case 207:
    case 208:
      return lines('v');  // ┴ ╩ ╧ ╨
    case 197:
    case 206:
    case 215:
    case 216:
      return lines('n');  // ┼ ╬ ╫ ╪
    case 219:
    case 220:
    case 223:
    case 221:
    case 222:
      // The half blocks share the full block's letter, so their shape is lost.
      return lines('0');  // blocks
    case 176:
    case 177:
    case 178:
      return lines('a');  // shades
    case 254:
    case 7:
    case 249:
    case 250:
      return lines('~');  // small square, dots
    case 248:
      return lines('f');  // °
    case 241:
      return lines('g');  // ±
    case 243:
      return lines('y');  // ≤
    case 242:
      return lines('z');  // ≥
    case 227:
      return lines('{');  // π
    case 156:
      return lines('}');  // £
    case 24:
    case 30:
      // The triangles 30, 31, 16 and 17 share letters with the arrows that point the same way.
      return lines('-');  // arrows up
    case 25:
    case 31:
      return lines('.');  // arrows down
    case 26:
    case 16:
      return lines('+');  // arrows right
    case 27:
    case 17:
      return lines(',');  // arrows left
    default:
      break;
  }
  // Accented letters and the rest: the nearest plain character.
  static constexpr std::array<std::pair<unsigned char, char>, 40> kPlain = {{
      {128, 'C'}, {129, 'u'}, {130, 'e'}, {131, 'a'}, {132, 'a'}, {133, 'a'}, {134, 'a'},
      {135, 'c'}, {136, 'e'}, {137, 'e'}, {138, 'e'}, {139, 'i'}, {140, 'i'}, {141, 'i'},
      {142, 'A'}, {143, 'A'}, {144, 'E'}, {147, 'o'}, {148, 'o'}, {149, 'o'}, {150, 'u'},
      {151, 'u'}, {152, 'y'}, {153, 'O'}, {154, 'U'}, {155, 'c'}, {157, 'Y'}, {159, 'f'},
      {160, 'a'}, {161, 'i'}, {162, 'o'}, {163, 'u'}, {164, 'n'}, {165, 'N'}, {168, '?'},
      {173, '!'}, {174, '<'}, {175, '>'}, {225, 'B'}, {246, '/'},
  }};
  // Each code is listed once, so the order of the table does not matter. Its size must match the
  // list: a spare entry would be a pair of zeros, and code 0 would match it and yield a NUL
  // character instead of the space below.
  auto found = std::find_if(kPlain.begin(), kPlain.end(),
                            [code](const auto& entry) { return entry.first == code; });
  if (found != kPlain.end()) return NarrowGlyph{false, found->second};
  // Both codes look empty in the tables above as well; without this line they would show as
  // question marks.
  if (code == 0 || code == 255) return NarrowGlyph{false, ' '};
  // Reached by codes with no near match in either set, such as 1 (a face), 145 (the ae ligature)
  // and 236 (infinity).
  return NarrowGlyph{false, '?'};
}

}  // namespace talvorin
