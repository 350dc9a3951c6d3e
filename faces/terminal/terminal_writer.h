// The bytes that bring a terminal from what it shows to what it should
// show: only the cells that differ, one cursor address for each run of them,
// one SGR for each change of look (colours and attributes together where
// the terminal takes them so), the line-drawing set switched only around the
// cells that use it, and nothing to undo at the end of an update: the next
// one goes on from the look, the character set and the cursor this one left.
// Pure: the terminal's strings come in, bytes go out, so the tests can feed
// it any terminal's strings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvorin {

// A colour the terminal chooses itself (its default).
inline constexpr int kTerminalDefault = -1;

// How a terminal cell looks: colours as the terminal numbers them, and the
// attributes.
struct Look {
  int foreground = kTerminalDefault;
  int background = kTerminalDefault;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  friend bool operator==(const Look&, const Look&) = default;
};

// What one terminal cell shows: a Unicode character on a terminal that
// speaks UTF-8, else a byte of the terminal's own character set or, with
// `line_drawing`, of its line-drawing set.
struct TerminalCell {
  char32_t character = ' ';
  bool line_drawing = false;
  Look look;

  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The terminal's own strings (terminfo's), with their padding already
// expanded; an empty string is a capability the terminal lacks.
struct TerminalStrings {
  std::function<std::string(int row, int column)> move;  // cup, from 0
  std::function<std::string(int colour)> foreground;     // setaf
  std::function<std::string(int colour)> background;     // setab
  std::string plain;                                     // sgr0
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string enable_line_drawing;  // enacs
  std::string enter_line_drawing;   // smacs
  std::string exit_line_drawing;    // rmacs
  // acsc: pairs of a line-drawing letter (as curses names them: q a
  // horizontal line) and the character that draws it in that set.
  std::string line_drawing_pairs;
  std::string clear;                  // clears and homes the cursor
  std::string margins_off;            // rmam
  std::string margins_on;             // smam
  bool auto_margins = false;          // am: a write in the last column wraps
  bool late_wrap = false;             // xenl: only at the next write
  bool clears_to_background = false;  // bce
  // Whether leaving the game's screen (rmcup) puts back the look and the
  // character set from before it (xterm's 1049 does); without that every
  // update ends plain, since curses' own suspend puts back nothing it did
  // not draw itself.
  bool exit_restores_look = false;
  bool utf8 = true;
};

struct CursorPlace {
  int row = 0;
  int column = 0;
};

class TerminalWriter {
 public:
  explicit TerminalWriter(TerminalStrings strings);

  // The terminal's size; what it shows becomes unknown.
  void Resize(int rows, int columns);
  // Someone else has written to the terminal: what it shows, its look, its
  // character set and its cursor are unknown.
  void Forget();

  // Appends the bytes that clear the whole terminal to blanks of `blank`.
  void Clear(const Look& blank, std::string& out);
  // Appends the bytes that make the terminal show `frame` (the size's rows
  // of cells, one after the other) and leave the cursor at `cursor`, or
  // anywhere without one.
  void Update(const std::vector<TerminalCell>& frame, std::optional<CursorPlace> cursor,
              std::string& out);
  // Appends the bytes that leave the terminal's look plain and its normal
  // character set in use, before it is handed back.
  void Plain(std::string& out);

 private:
  enum class Known { kUnknown, kOff, kOn };
  void MoveTo(int row, int column, std::string& out);
  void SetLook(const Look& look, std::string& out);
  void UseLineDrawing(bool on, std::string& out);
  void Put(int row, int column, const TerminalCell& cell, std::string& out);
  // The bytes of a cell's character, once its look and set are in force.
  std::string CharacterBytes(const TerminalCell& cell) const;
  // Whether rewriting the unchanged cells from `column` up to `end` on `row`
  // costs less than moving over them.
  bool CheaperToRewrite(const std::vector<TerminalCell>& frame, int row, int column, int end) const;
  int Index(int row, int column) const { return row * columns_ + column; }

  TerminalStrings strings_;
  // sgr0 without the line-drawing exit it may hold, which is needed only
  // while that set may be in use.
  std::string plain_look_;
  bool plain_exits_line_drawing_ = false;
  int rows_ = 0;
  int columns_ = 0;
  std::vector<TerminalCell> shown_;
  std::vector<bool> known_;
  std::optional<Look> look_;
  Known line_drawing_ = Known::kUnknown;
  bool line_drawing_enabled_ = false;
  int cursor_row_ = -1;  // -1: unknown
  int cursor_column_ = -1;
};

}  // namespace talvorin
