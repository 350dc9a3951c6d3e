// The family fallback of terminal types, and the step up to 256 colours.
#include "faces/terminal/terminal_type.h"

#include <vector>

namespace talvorin {

namespace {

// Where an entry's own colours are enough for the PC's sixteen to be told
// apart without bold standing in for the bright ones.
constexpr int kManyColours = 256;

// `name` and each of its shorter forms, longest first.
void AddFamily(std::string name, std::vector<std::string>& names) {
  while (!name.empty()) {
    names.push_back(name);
    std::size_t cut = name.find_last_of("-.");
    if (cut == std::string::npos) break;
    name.resize(cut);
  }
}

bool ShowsTrueColour(const std::string& colour_term) {
  return colour_term == "truecolor" || colour_term == "24bit";
}

}  // namespace

std::optional<std::string> TerminalTypeFor(const std::string& term, const std::string& colour_term,
                                           const EntryColours& colours) {
  std::vector<std::string> names;
  AddFamily(term, names);
  const std::string tmux = "tmux";
  if (term.compare(0, tmux.size(), tmux) == 0 &&
      (term.size() == tmux.size() || term[tmux.size()] == '-' || term[tmux.size()] == '.')) {
    AddFamily("screen" + term.substr(tmux.size()), names);
  }
  for (const std::string& name : names) {
    const std::optional<int> own = colours(name);
    if (!own) continue;
    if (ShowsTrueColour(colour_term) && *own < kManyColours) {
      const std::string richer = name + "-256color";
      const std::optional<int> more = colours(richer);
      if (more && *more >= kManyColours) return richer;
    }
    return name;
  }
  return std::nullopt;
}

}  // namespace talvorin
