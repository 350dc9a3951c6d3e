// Tests of the terminal type's family fallback: the type itself when it is
// installed, else its nearest installed relative (shorter names first
// dropping the last suffix, tmux falling back on screen), else nothing.
#include "faces/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace talvorin {
namespace {

// The entries a Debian machine with only ncurses-base has, among others.
const std::set<std::string> kDebianBase = {"xterm",
                                           "xterm-256color",
                                           "xterm-color",
                                           "screen",
                                           "screen-256color",
                                           "screen-bce",
                                           "screen-s",
                                           "screen.xterm-256color",
                                           "tmux",
                                           "tmux-256color",
                                           "dumb",
                                           "linux",
                                           "vt100",
                                           "rxvt-unicode"};

// A machine with screen's entries but none of tmux's.
const std::set<std::string> kScreenOnly = {"xterm", "screen", "screen-256color", "vt100"};

TEST(TerminalTypeFor, PicksTheTypeOrItsNearestInstalledRelative) {
  const struct {
    const std::set<std::string>* installed;
    const char* term;
    std::optional<std::string> expected;
  } kCases[] = {
      // Installed: used as it is.
      {&kDebianBase, "xterm-256color", "xterm-256color"},
      {&kDebianBase, "dumb", "dumb"},
      {&kDebianBase, "screen.xterm-256color", "screen.xterm-256color"},
      // One suffix too many.
      {&kDebianBase, "xterm-16color", "xterm"},
      {&kDebianBase, "xterm-notinstalled", "xterm"},
      {&kDebianBase, "screen-madeup", "screen"},
      {&kDebianBase, "linux-m1", "linux"},
      // The longest installed name wins over the family's base.
      {&kDebianBase, "screen-256color-bce-s", "screen-256color"},
      {&kDebianBase, "tmux-256color-italic", "tmux-256color"},
      {&kDebianBase, "rxvt-unicode-256color", "rxvt-unicode"},
      {&kDebianBase, "screen.xterm-new", "screen"},
      {&kDebianBase, "tmux-direct", "tmux"},
      // tmux without tmux's entries: screen's family, the same suffixes.
      {&kScreenOnly, "tmux-256color", "screen-256color"},
      {&kScreenOnly, "tmux", "screen"},
      {&kScreenOnly, "tmux-direct", "screen"},
      // Only a whole name is a family: "tmuxfoo" is no tmux.
      {&kScreenOnly, "tmuxfoo-256color", std::nullopt},
      // No relative installed, or no name at all.
      {&kDebianBase, "nosuchterminal", std::nullopt},
      {&kDebianBase, "nosuch-xterm", std::nullopt},
      {&kDebianBase, "", std::nullopt},
      {&kDebianBase, "-xterm", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    std::vector<std::string> asked;
    std::optional<std::string> chosen = TerminalTypeFor(c.term, [&](const std::string& name) {
      asked.push_back(name);
      return c.installed->count(name) > 0;
    });
    EXPECT_EQ(chosen, c.expected);
    // Nothing empty is ever looked up: curses would take it for $TERM.
    for (const std::string& name : asked) EXPECT_FALSE(name.empty());
  }
}

TEST(TerminalTypeFor, LooksUpNamesLongestFirstAndStopsAtTheFirstInstalled) {
  std::vector<std::string> asked;
  std::optional<std::string> chosen =
      TerminalTypeFor("tmux-256color-x", [&](const std::string& name) {
        asked.push_back(name);
        return name == "screen-256color";
      });
  EXPECT_EQ(chosen, "screen-256color");
  EXPECT_EQ(asked, (std::vector<std::string>{"tmux-256color-x", "tmux-256color", "tmux",
                                             "screen-256color-x", "screen-256color"}));
}

}  // namespace
}  // namespace talvorin
