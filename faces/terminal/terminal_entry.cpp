// Terminfo lookups through setupterm, kept apart from the drawing code
// because term.h defines every capability's name as a macro.
#include "faces/terminal/terminal_entry.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace talvorin {

TerminalEntry ReadTerminalEntry(const std::string& name) {
  int status = 0;
  // With a status to fill in, setupterm prints nothing; it only reads the
  // entry and the terminal's modes.
  if (setupterm(name.c_str(), STDOUT_FILENO, &status) != OK) return {};
  char* cup = tigetstr(const_cast<char*>("cup"));
  TerminalEntry entry{true, cup != nullptr && cup != reinterpret_cast<char*>(-1)};
  del_curterm(cur_term);
  return entry;
}

}  // namespace talvorin
