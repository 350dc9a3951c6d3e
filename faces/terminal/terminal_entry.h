// Looking up a terminfo entry without touching the terminal, to choose the
// terminal type before curses takes the terminal.
#pragma once

#include <string>

namespace talvorin {

// What the entry `name` offers.
struct TerminalEntry {
  bool installed = false;
  // It has cursor addressing (cup), which every page needs.
  bool moves_cursor = false;
};

TerminalEntry ReadTerminalEntry(const std::string& name);

}  // namespace talvorin
