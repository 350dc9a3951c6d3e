// The puzzles that come with the game, as the bytes of a puzzle file. The
// definition is generated at build time from data/puzzles.txt.
#pragma once

#include <string_view>

namespace talvorin {

// A whole puzzle file: 26-byte records, answer then space-padded clue.
std::string_view BuiltinPuzzles();

}  // namespace talvorin
