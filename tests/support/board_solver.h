// A shortest solution of the 3 x 2 board by breadth-first search over its
// arrangements, as the arrow keys that play it. The tests use it to finish
// games the way a player would.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "console/key_text.h"

namespace talvorin::testing {

enum class Arrow { Up, Down, Left, Right };

// `board` holds the six cells in reading order with `blank` for the empty
// one. Each arrow moves the letter opposite it into the blank, so the blank
// itself goes the other way: Up moves the blank down, Left moves it right.
// A board without its blank allows no move.
inline std::optional<std::string> AfterArrow(const std::string& board, char blank, Arrow arrow) {
  if (board.size() != 6 || board.find(blank) == std::string::npos) return std::nullopt;
  int at = static_cast<int>(board.find(blank));
  int row = at / 3;
  int column = at % 3;
  int to = -1;
  switch (arrow) {
    case Arrow::Up:
      to = row == 0 ? at + 3 : -1;
      break;
    case Arrow::Down:
      to = row == 1 ? at - 3 : -1;
      break;
    case Arrow::Left:
      to = column < 2 ? at + 1 : -1;
      break;
    case Arrow::Right:
      to = column > 0 ? at - 1 : -1;
      break;
  }
  if (to < 0) return std::nullopt;
  std::string next = board;
  std::swap(next[static_cast<std::size_t>(at)], next[static_cast<std::size_t>(to)]);
  return next;
}

// The key text of an arrow, as the in-memory console delivers it.
inline KeyText ArrowKey(Arrow arrow) {
  switch (arrow) {
    case Arrow::Up:
      return ExtendedKey(Scan::Up);
    case Arrow::Down:
      return ExtendedKey(Scan::Down);
    case Arrow::Left:
      return ExtendedKey(Scan::Left);
    case Arrow::Right:
      return ExtendedKey(Scan::Right);
  }
  return "";
}

// The name tmux's send-keys gives an arrow.
inline const char* ArrowKeyName(Arrow arrow) {
  switch (arrow) {
    case Arrow::Up:
      return "Up";
    case Arrow::Down:
      return "Down";
    case Arrow::Left:
      return "Left";
    case Arrow::Right:
      return "Right";
  }
  return "";
}

// The arrows from `start` to `target`, fewest first; nothing when the
// target cannot be reached (a board read before its blank was drawn, say).
inline std::optional<std::vector<Arrow>> Solve(const std::string& start, const std::string& target,
                                               char blank) {
  std::map<std::string, std::pair<std::string, Arrow>> came_from;
  std::queue<std::string> open;
  open.push(start);
  came_from[start] = {"", Arrow::Up};
  while (!open.empty()) {
    std::string board = open.front();
    open.pop();
    if (board == target) {
      std::vector<Arrow> arrows;
      for (std::string at = board; at != start; at = came_from[at].first) {
        arrows.push_back(came_from[at].second);
      }
      std::reverse(arrows.begin(), arrows.end());
      return arrows;
    }
    for (Arrow arrow : {Arrow::Up, Arrow::Down, Arrow::Left, Arrow::Right}) {
      std::optional<std::string> next = AfterArrow(board, blank, arrow);
      if (next && came_from.find(*next) == came_from.end()) {
        came_from[*next] = {board, arrow};
        open.push(*next);
      }
    }
  }
  return std::nullopt;
}

}  // namespace talvorin::testing
