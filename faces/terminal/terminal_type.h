// Which terminfo entry drives the terminal: the one TERM names or, when that
// is not installed, the nearest installed member of its family. Pure, so
// the tests can give it any set of installed entries.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace talvorin {

// The entry to use for a terminal whose TERM is `term`, given `installed`,
// which tells whether an entry of that name is installed. `term` itself when
// installed; otherwise the name shortened by one suffix after a '-' or '.'
// at a time, so that xterm-16color becomes xterm and screen-256color-bce-s
// becomes screen-256color before screen. A tmux type also tries the same
// names of screen's family, which tmux emulates. Nothing when no name of the
// family is installed (or `term` is empty): that terminal cannot be driven.
std::optional<std::string> TerminalTypeFor(
    const std::string& term, const std::function<bool(const std::string&)>& installed);

}  // namespace talvorin
