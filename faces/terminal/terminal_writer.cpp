// Writing the difference between two terminal screens.
#include "faces/terminal/terminal_writer.h"

#include <algorithm>
#include <utility>

namespace talvorin {

namespace {

// The parameters of a string that is one SGR and nothing else ("\e[1m",
// "\e[38;5;34m"); nothing for any other string.
std::optional<std::string> SgrParameters(const std::string& text) {
  if (text.size() < 3 || text.compare(0, 2, "\033[") != 0 || text.back() != 'm') {
    return std::nullopt;
  }
  std::string parameters = text.substr(2, text.size() - 3);
  for (char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
  }
  return parameters;
}

// Joins the pieces of a change of look: neighbouring SGRs go as one, as
// xterm-style terminals take them; anything else goes as it is.
std::string Joined(const std::vector<std::string>& pieces) {
  std::string out;
  std::string parameters;
  bool open = false;
  auto close = [&] {
    if (open) out += "\033[" + parameters + "m";
    parameters.clear();
    open = false;
  };
  for (const std::string& piece : pieces) {
    std::optional<std::string> own = SgrParameters(piece);
    if (!own) {
      close();
      out += piece;
      continue;
    }
    // Alone, "\e[m" is the shortest reset; joined, its empty parameter must
    // be written as 0.
    if (open) parameters += ';';
    parameters += own->empty() && &piece != &pieces.back() ? "0" : *own;
    open = true;
  }
  close();
  return out;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

TerminalWriter::TerminalWriter(TerminalStrings strings) : strings_(std::move(strings)) {
  plain_look_ = strings_.plain;
  const std::string& exit = strings_.exit_line_drawing;
  // Terminals' sgr0 often ends the line-drawing set too, before or after
  // the SGR itself.
  if (!exit.empty() && plain_look_.size() > exit.size()) {
    if (plain_look_.compare(plain_look_.size() - exit.size(), exit.size(), exit) == 0) {
      plain_look_.resize(plain_look_.size() - exit.size());
      plain_exits_line_drawing_ = true;
    } else if (plain_look_.compare(0, exit.size(), exit) == 0) {
      plain_look_.erase(0, exit.size());
      plain_exits_line_drawing_ = true;
    }
  }
}

void TerminalWriter::Resize(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  shown_.assign(static_cast<std::size_t>(rows_ * columns_), TerminalCell{});
  known_.assign(shown_.size(), false);
  Forget();
}

void TerminalWriter::Forget() {
  std::fill(known_.begin(), known_.end(), false);
  look_.reset();
  line_drawing_ = Known::kUnknown;
  line_drawing_enabled_ = false;
  cursor_row_ = -1;
  cursor_column_ = -1;
}

void TerminalWriter::SetLook(const Look& look, std::string& out) {
  if (look_ && *look_ == look) return;
  const Look& now = look_ ? *look_ : look;
  // An attribute or the terminal's own colour comes back only through a
  // reset.
  const bool reset = !look_ || (now.bold && !look.bold) || (now.blink && !look.blink) ||
                     (now.reverse && !look.reverse) ||
                     (look.foreground == kTerminalDefault && now.foreground != kTerminalDefault) ||
                     (look.background == kTerminalDefault && now.background != kTerminalDefault);
  const Look from = reset ? Look{} : now;
  std::vector<std::string> pieces;
  if (reset) {
    // The line-drawing exit first, so that the rest can go as one SGR.
    if (plain_exits_line_drawing_ && line_drawing_ != Known::kOff) {
      pieces.push_back(strings_.exit_line_drawing);
      line_drawing_ = Known::kOff;
    }
    pieces.push_back(plain_look_);
  }
  if (look.bold && !from.bold) pieces.push_back(strings_.bold);
  if (look.blink && !from.blink) pieces.push_back(strings_.blink);
  if (look.reverse && !from.reverse) pieces.push_back(strings_.reverse);
  if (look.foreground != from.foreground && look.foreground != kTerminalDefault) {
    pieces.push_back(strings_.foreground(look.foreground));
  }
  if (look.background != from.background && look.background != kTerminalDefault) {
    pieces.push_back(strings_.background(look.background));
  }
  std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
  out += Joined(pieces);
  look_ = look;
}

void TerminalWriter::UseLineDrawing(bool on, std::string& out) {
  if (on) {
    if (!line_drawing_enabled_) {
      out += strings_.enable_line_drawing;
      line_drawing_enabled_ = true;
    }
    if (line_drawing_ != Known::kOn) out += strings_.enter_line_drawing;
    line_drawing_ = Known::kOn;
  } else {
    if (line_drawing_ != Known::kOff) out += strings_.exit_line_drawing;
    line_drawing_ = Known::kOff;
  }
}

std::string TerminalWriter::CharacterBytes(const TerminalCell& cell) const {
  std::string bytes;
  if (strings_.utf8 && !cell.line_drawing) {
    AppendUtf8(cell.character, bytes);
  } else {
    bytes += static_cast<char>(cell.character & 0xFF);
  }
  return bytes;
}

void TerminalWriter::MoveTo(int row, int column, std::string& out) {
  if (row == cursor_row_ && column == cursor_column_) return;
  out += strings_.move(row, column);
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalWriter::Put(int row, int column, const TerminalCell& cell, std::string& out) {
  const bool last_column = column == columns_ - 1;
  const bool corner = last_column && row == rows_ - 1;
  // A terminal that wraps at once would scroll the whole screen up for a
  // write in its bottom-right cell, unless its margins can be switched off
  // meanwhile; without that the cell is left as it is.
  const bool scrolls = corner && strings_.auto_margins && !strings_.late_wrap;
  if (scrolls && (strings_.margins_off.empty() || strings_.margins_on.empty())) {
    shown_[Index(row, column)] = cell;
    known_[Index(row, column)] = true;
    cursor_row_ = -1;
    return;
  }
  MoveTo(row, column, out);
  SetLook(cell.look, out);
  UseLineDrawing(cell.line_drawing, out);
  if (scrolls) out += strings_.margins_off;
  out += CharacterBytes(cell);
  if (scrolls) out += strings_.margins_on;
  shown_[Index(row, column)] = cell;
  known_[Index(row, column)] = true;
  if (last_column) {
    // Past the last column the cursor is where each terminal's margins put
    // it; the next move says where it goes.
    cursor_row_ = -1;
    cursor_column_ = -1;
  } else {
    ++cursor_column_;
  }
}

bool TerminalWriter::CheaperToRewrite(const std::vector<TerminalCell>& frame, int row, int column,
                                      int end) const {
  std::size_t bytes = 0;
  const std::size_t move = strings_.move(row, end).size();
  for (int c = column; c < end; ++c) {
    const TerminalCell& cell = frame[Index(row, c)];
    // Only cells that need no change of look or set on the way.
    if (!look_ || cell.look != *look_) return false;
    if (cell.line_drawing != (line_drawing_ == Known::kOn)) return false;
    if (!cell.line_drawing && line_drawing_ != Known::kOff) return false;
    bytes += CharacterBytes(cell).size();
    if (bytes >= move) return false;
  }
  return true;
}

void TerminalWriter::Clear(const Look& blank, std::string& out) {
  if (strings_.clear.empty()) {
    std::fill(known_.begin(), known_.end(), false);
    return;
  }
  SetLook(blank, out);
  out += strings_.clear;
  // Without bce a terminal clears to its own colours.
  const TerminalCell cleared{' ', false, strings_.clears_to_background ? blank : Look{}};
  std::fill(shown_.begin(), shown_.end(), cleared);
  std::fill(known_.begin(), known_.end(), true);
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void TerminalWriter::Update(const std::vector<TerminalCell>& frame,
                            std::optional<CursorPlace> cursor, std::string& out) {
  if (frame.size() != shown_.size()) return;
  auto differs = [&](int row, int column) {
    const int i = Index(row, column);
    return !known_[i] || shown_[i] != frame[i];
  };
  for (int row = 0; row < rows_; ++row) {
    int column = 0;
    while (column < columns_) {
      if (!differs(row, column)) {
        ++column;
        continue;
      }
      Put(row, column, frame[Index(row, column)], out);
      ++column;
      // Across a short stretch of unchanged cells, writing them again can
      // cost less than a move.
      int next = column;
      while (next < columns_ && !differs(row, next)) ++next;
      if (next < columns_ && next > column && cursor_row_ == row &&
          CheaperToRewrite(frame, row, column, next)) {
        for (; column < next; ++column) Put(row, column, frame[Index(row, column)], out);
      } else {
        column = next;
      }
    }
  }
  if (cursor) MoveTo(cursor->row, cursor->column, out);
  if (!strings_.exit_restores_look) Plain(out);
}

void TerminalWriter::Plain(std::string& out) {
  if (look_ && *look_ == Look{} && line_drawing_ == Known::kOff) return;
  out += strings_.plain;
  look_ = Look{};
  line_drawing_ = plain_exits_line_drawing_ ? Known::kOff : Known::kUnknown;
  if (line_drawing_ != Known::kOff) UseLineDrawing(false, out);
}

}  // namespace talvorin
