// The family fallback of terminal types.
#include "faces/terminal/terminal_type.h"

#include <vector>

namespace talvorin {

namespace {

// `name` and each of its shorter forms, longest first.
void AddFamily(std::string name, std::vector<std::string>& names) {
  while (!name.empty()) {
    names.push_back(name);
    std::size_t cut = name.find_last_of("-.");
    if (cut == std::string::npos) break;
    name.resize(cut);
  }
}

}  // namespace

std::optional<std::string> TerminalTypeFor(
    const std::string& term, const std::function<bool(const std::string&)>& installed) {
  std::vector<std::string> names;
  AddFamily(term, names);
  const std::string tmux = "tmux";
  if (term.compare(0, tmux.size(), tmux) == 0 &&
      (term.size() == tmux.size() || term[tmux.size()] == '-' || term[tmux.size()] == '.')) {
    AddFamily("screen" + term.substr(tmux.size()), names);
  }
  for (const std::string& name : names) {
    if (installed(name)) return name;
  }
  return std::nullopt;
}

}  // namespace talvorin
