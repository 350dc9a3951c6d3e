// Which terminfo entry drives the terminal: the one TERM names or, when that
// is not installed, the nearest installed member of its family, and where
// the terminal says it shows true colour while its TERM names a type of few
// colours, the same type's 256-colour entry. Pure, so the tests can give it
// any set of installed entries.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace talvorin {

// The number of colours of the installed entry `name` (0 for an entry
// without colour), or nothing when no entry of that name is installed.
using EntryColours = std::function<std::optional<int>(const std::string& name)>;

// The entry to use for a terminal whose TERM is `term`. `term` itself when
// installed; otherwise the name shortened by one suffix after a '-' or '.'
// at a time, so that xterm-16color becomes xterm and screen-256color-bce-s
// becomes screen-256color before screen. A tmux type also tries the same
// names of screen's family, which tmux emulates. Nothing when no name of the
// family is installed (or `term` is empty): that terminal cannot be driven.
//
// `colour_term` is COLORTERM's value. A terminal that sets it to truecolor
// or 24bit shows more colours than an 8- or 16-colour TERM admits (some set
// TERM=xterm and nothing else): the entry chosen above, with fewer than 256
// colours, gives way to its name plus "-256color" when that entry is
// installed with at least 256.
std::optional<std::string> TerminalTypeFor(const std::string& term, const std::string& colour_term,
                                           const EntryColours& colours);

}  // namespace talvorin
