// Looking up a terminfo entry without touching the terminal, to choose the
// terminal type before curses takes the terminal, and the strings of the
// entry curses has taken it with, for the face's writer.
#pragma once

#include <string>

#include "faces/terminal/terminal_writer.h"

namespace talvorin {

// What the entry `name` offers.
struct TerminalEntry {
  bool installed = false;
  // It has cursor addressing (cup), which every page needs.
  bool moves_cursor = false;
  // Its colours (colors), 0 for none.
  int colours = 0;
};

TerminalEntry ReadTerminalEntry(const std::string& name);

// The strings of the terminal curses has set up, with their padding
// expanded; colours in ANSI order (red 1, blue 4) whatever the terminal's.
TerminalStrings ReadTerminalStrings(bool utf8);

}  // namespace talvorin
