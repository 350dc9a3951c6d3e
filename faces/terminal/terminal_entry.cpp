// Terminfo lookups, kept apart from the drawing code because term.h defines
// every capability's name as a macro.
#include "faces/terminal/terminal_entry.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <string>

namespace talvorin {

namespace {

std::string* expanding = nullptr;

int AppendByte(int byte) {
  expanding->push_back(static_cast<char>(byte));
  return byte;
}

bool Present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// The bytes curses would send for `value`: delays that the terminal needs
// are kept, the rest of the padding goes.
std::string Expanded(const char* value) {
  if (!Present(value)) return "";
  std::string bytes;
  expanding = &bytes;
  tputs(value, 1, AppendByte);
  expanding = nullptr;
  return bytes;
}

std::string Raw(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return Present(value) ? value : "";
}

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

// setf and setb number the colours blue 1, red 4, as the PC does.
int SwappedRedAndBlue(int colour) {
  return (colour & ~5) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}

std::function<std::string(int)> ColourSetter(const char* ansi, const char* other) {
  std::string ansi_string = Raw(ansi);
  if (!ansi_string.empty()) {
    return [ansi_string](int colour) { return Expanded(tiparm(ansi_string.c_str(), colour)); };
  }
  std::string other_string = Raw(other);
  if (!other_string.empty()) {
    return [other_string](int colour) {
      return Expanded(tiparm(other_string.c_str(), SwappedRedAndBlue(colour)));
    };
  }
  return [](int) { return std::string(); };
}

}  // namespace

TerminalEntry ReadTerminalEntry(const std::string& name) {
  int status = 0;
  // With a status to fill in, setupterm prints nothing; it only reads the
  // entry and the terminal's modes.
  if (setupterm(name.c_str(), STDOUT_FILENO, &status) != OK) return {};
  char* cup = tigetstr(const_cast<char*>("cup"));
  const int colours = tigetnum(const_cast<char*>("colors"));
  TerminalEntry entry{true, cup != nullptr && cup != reinterpret_cast<char*>(-1),
                      colours > 0 ? colours : 0};
  del_curterm(cur_term);
  return entry;
}

}  // namespace talvorin

namespace talvorin {

TerminalStrings ReadTerminalStrings(bool utf8) {
  TerminalStrings strings;
  const std::string move = Raw("cup");
  strings.move = [move](int row, int column) {
    return Expanded(tiparm(move.c_str(), row, column));
  };
  strings.foreground = ColourSetter("setaf", "setf");
  strings.background = ColourSetter("setab", "setb");
  strings.plain = Expanded(tigetstr(const_cast<char*>("sgr0")));
  strings.bold = Expanded(tigetstr(const_cast<char*>("bold")));
  strings.blink = Expanded(tigetstr(const_cast<char*>("blink")));
  strings.reverse = Expanded(tigetstr(const_cast<char*>("rev")));
  strings.enable_line_drawing = Expanded(tigetstr(const_cast<char*>("enacs")));
  strings.enter_line_drawing = Expanded(tigetstr(const_cast<char*>("smacs")));
  strings.exit_line_drawing = Expanded(tigetstr(const_cast<char*>("rmacs")));
  strings.line_drawing_pairs = Raw("acsc");
  strings.clear = Expanded(tigetstr(const_cast<char*>("clear")));
  strings.margins_off = Expanded(tigetstr(const_cast<char*>("rmam")));
  strings.margins_on = Expanded(tigetstr(const_cast<char*>("smam")));
  strings.auto_margins = Flag("am");
  strings.late_wrap = Flag("xenl");
  strings.clears_to_background = Flag("bce");
  const std::string exit = Raw("rmcup");
  strings.exit_restores_look = exit.find("\033[?1049l") != std::string::npos;
  strings.utf8 = utf8;
  return strings;
}

}  // namespace talvorin
