// Tests of the terminal type's choice: the type itself when it is
// installed, else its nearest installed relative (shorter names first
// dropping the last suffix, tmux falling back on screen), else nothing; and
// where COLORTERM says the terminal shows true colour, the chosen entry's
// 256-colour sibling in place of an entry of fewer colours.
#include "faces/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvorin {
namespace {

using Installed = std::map<std::string, int>;

// Some of the entries a Debian machine with only ncurses-base has, with
// their colours as infocmp shows them there.
const Installed kDebianBase = {{"xterm", 8},
                               {"xterm-256color", 256},
                               {"xterm-color", 8},
                               {"screen", 8},
                               {"screen-256color", 256},
                               {"screen-bce", 8},
                               {"screen-s", 8},
                               {"screen.xterm-256color", 256},
                               {"tmux", 8},
                               {"tmux-256color", 256},
                               {"dumb", 0},
                               {"linux", 8},
                               {"vt100", 0},
                               {"rxvt-unicode", 88},
                               {"rxvt-unicode-256color", 256}};

// A machine with screen's entries but none of tmux's.
const Installed kScreenOnly = {{"xterm", 8}, {"screen", 8}, {"screen-256color", 256}, {"vt100", 0}};

// Entries made up to show the limits of the step up: a 256-colour name
// whose entry has fewer, a 16-colour entry, a monochrome one.
const Installed kOddOnes = {
    {"vt220", 0},   {"vt220-256color", 256},  {"xterm", 8}, {"xterm-256color", 88},
    {"mlterm", 16}, {"mlterm-256color", 256}, {"kterm", 8}, {"kterm-256color", 1000}};

struct TypeCase {
  const Installed* installed;
  const char* term;
  const char* colour_term;
  std::optional<std::string> expected;
};

void CheckCases(const std::vector<TypeCase>& cases) {
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term + " COLORTERM=" + c.colour_term);
    std::vector<std::string> asked;
    std::optional<std::string> chosen =
        TerminalTypeFor(c.term, c.colour_term, [&](const std::string& name) -> std::optional<int> {
          asked.push_back(name);
          const auto found = c.installed->find(name);
          if (found == c.installed->end()) return std::nullopt;
          return found->second;
        });
    EXPECT_EQ(chosen, c.expected);
    // Nothing empty is ever looked up: curses would take it for $TERM.
    for (const std::string& name : asked) EXPECT_FALSE(name.empty());
  }
}

TEST(TerminalTypeFor, PicksTheTypeOrItsNearestInstalledRelative) {
  CheckCases({
      // Installed: used as it is.
      {&kDebianBase, "xterm-256color", "", "xterm-256color"},
      {&kDebianBase, "dumb", "", "dumb"},
      {&kDebianBase, "screen.xterm-256color", "", "screen.xterm-256color"},
      {&kDebianBase, "xterm", "", "xterm"},
      // One suffix too many.
      {&kDebianBase, "xterm-16color", "", "xterm"},
      {&kDebianBase, "xterm-notinstalled", "", "xterm"},
      {&kDebianBase, "screen-madeup", "", "screen"},
      {&kDebianBase, "linux-m1", "", "linux"},
      // The longest installed name wins over the family's base.
      {&kDebianBase, "screen-256color-bce-s", "", "screen-256color"},
      {&kDebianBase, "tmux-256color-italic", "", "tmux-256color"},
      {&kDebianBase, "rxvt-unicode-256color", "", "rxvt-unicode-256color"},
      {&kDebianBase, "rxvt-unicode-88color", "", "rxvt-unicode"},
      {&kDebianBase, "screen.xterm-new", "", "screen"},
      {&kDebianBase, "tmux-direct", "", "tmux"},
      // tmux without tmux's entries: screen's family, the same suffixes.
      {&kScreenOnly, "tmux-256color", "", "screen-256color"},
      {&kScreenOnly, "tmux", "", "screen"},
      {&kScreenOnly, "tmux-direct", "", "screen"},
      // Only a whole name is a family: "tmuxfoo" is no tmux.
      {&kScreenOnly, "tmuxfoo-256color", "", std::nullopt},
      // No relative installed, or no name at all.
      {&kDebianBase, "nosuchterminal", "", std::nullopt},
      {&kDebianBase, "nosuch-xterm", "", std::nullopt},
      {&kDebianBase, "", "", std::nullopt},
      {&kDebianBase, "-xterm", "", std::nullopt},
  });
}

TEST(TerminalTypeFor, TrueColourStepsUpToTheSameTypesTwoHundredFiftySixColours) {
  CheckCases({
      // A terminal that sets TERM=xterm and COLORTERM=truecolor.
      {&kDebianBase, "xterm", "truecolor", "xterm-256color"},
      {&kDebianBase, "xterm", "24bit", "xterm-256color"},
      {&kDebianBase, "screen", "truecolor", "screen-256color"},
      {&kDebianBase, "tmux", "24bit", "tmux-256color"},
      {&kDebianBase, "rxvt-unicode", "truecolor", "rxvt-unicode-256color"},
      // After the family fallback: the sibling of the entry chosen, not of
      // TERM's own name.
      {&kDebianBase, "xterm-notinstalled", "truecolor", "xterm-256color"},
      {&kScreenOnly, "tmux", "truecolor", "screen-256color"},
      {&kDebianBase, "rxvt-unicode-88color", "truecolor", "rxvt-unicode-256color"},
      // Already 256 colours: kept, never a name with the suffix twice.
      {&kDebianBase, "xterm-256color", "truecolor", "xterm-256color"},
      {&kDebianBase, "screen.xterm-256color", "24bit", "screen.xterm-256color"},
      // No sibling installed: the entry chosen stays.
      {&kDebianBase, "linux", "truecolor", "linux"},
      {&kDebianBase, "xterm-color", "truecolor", "xterm-color"},
      {&kDebianBase, "nosuchterminal", "truecolor", std::nullopt},
      // Other values of COLORTERM, or none, change nothing.
      {&kDebianBase, "xterm", "", "xterm"},
      {&kDebianBase, "xterm", "yes", "xterm"},
      {&kDebianBase, "xterm", "256color", "xterm"},
      {&kDebianBase, "xterm", "TRUECOLOR", "xterm"},
      {&kDebianBase, "xterm", "truecolour", "xterm"},
      // A sibling by name only, with fewer than 256 colours, is not taken;
      // one with more is; a monochrome or 16-colour entry steps up too.
      {&kOddOnes, "xterm", "truecolor", "xterm"},
      {&kOddOnes, "kterm", "truecolor", "kterm-256color"},
      {&kOddOnes, "vt220", "truecolor", "vt220-256color"},
      {&kOddOnes, "mlterm", "24bit", "mlterm-256color"},
  });
}

TEST(TerminalTypeFor, LooksUpNamesLongestFirstAndStopsAtTheFirstInstalled) {
  std::vector<std::string> asked;
  std::optional<std::string> chosen =
      TerminalTypeFor("tmux-256color-x", "", [&](const std::string& name) -> std::optional<int> {
        asked.push_back(name);
        if (name == "screen-256color") return 256;
        return std::nullopt;
      });
  EXPECT_EQ(chosen, "screen-256color");
  EXPECT_EQ(asked, (std::vector<std::string>{"tmux-256color-x", "tmux-256color", "tmux",
                                             "screen-256color-x", "screen-256color"}));
}

}  // namespace
}  // namespace talvorin
