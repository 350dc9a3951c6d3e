// The house's rules, read from the includes of the game's own folders: a
// folder includes only what stands below it, the faces are reached only by
// the program's entry, no two folders include each other round a circle,
// and the machine's own headers stay in the faces and the entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace talvorin::testing {
namespace {

namespace fs = std::filesystem;

struct Include {
  std::string header;  // as written between the quotes or angle brackets
  bool quoted;
};

struct SourceFile {
  std::string path;  // relative to the source root, e.g. "flow/key_loop.cpp"
  std::vector<Include> includes;
};

// The layers from the bottom up. A folder is the first entry whose prefix
// matches; faces stand beside the core, so only the entry may include them.
struct Layer {
  const char* prefix;
  int level;
  bool platform_allowed;
};
// The text mode's pictures are a face's part that every face drawing pixels
// shares, the web's too, so they stay free of the machine.
constexpr Layer kLayers[] = {
    {"console/", 1, false},    {"faces/text_mode/", 2, false}, {"faces/", 2, true},
    {"game_state/", 3, false}, {"features/", 4, false},        {"flow/", 5, false},
    {"program/", 6, true},
};
constexpr int kFacesLevel = 2;
constexpr int kEntryLevel = 6;

const char* const kPlatformHeaders[] = {
    "curses.h", "ncurses",   "SDL",      "unistd.h", "fcntl.h",
    "sys/",     "termios.h", "signal.h", "poll.h",   "emscripten",
};

const Layer* LayerOf(const std::string& path) {
  for (const Layer& layer : kLayers) {
    if (path.rfind(layer.prefix, 0) == 0) return &layer;
  }
  return nullptr;
}

// The folder a file lives in: "features/peek_window" for
// "features/peek_window/peek_window.cpp".
std::string FolderOf(const std::string& path) {
  return fs::path(path).parent_path().string();
}

bool IsPlatformHeader(const std::string& header) {
  return std::any_of(std::begin(kPlatformHeaders), std::end(kPlatformHeaders),
                     [&](const char* prefix) { return header.rfind(prefix, 0) == 0; });
}

// Every broken rule, one line each.
std::vector<std::string> Problems(const std::vector<SourceFile>& files) {
  std::vector<std::string> problems;
  std::map<std::string, std::set<std::string>> folder_edges;
  for (const SourceFile& file : files) {
    const Layer* from = LayerOf(file.path);
    if (from == nullptr) continue;
    for (const Include& include : file.includes) {
      if (!include.quoted) {
        if (IsPlatformHeader(include.header) && !from->platform_allowed) {
          problems.push_back(file.path + ": platform header <" + include.header + ">");
        }
        continue;
      }
      const Layer* to = LayerOf(include.header);
      if (to == nullptr) continue;
      if (to->level > from->level) {
        problems.push_back(file.path + ": includes the higher " + include.header);
      } else if (to->level == kFacesLevel && from->level != kFacesLevel &&
                 from->level != kEntryLevel) {
        problems.push_back(file.path + ": includes the face " + include.header);
      }
      const std::string from_folder = FolderOf(file.path);
      const std::string to_folder = FolderOf(include.header);
      if (from_folder != to_folder) folder_edges[from_folder].insert(to_folder);
    }
  }

  // A circle between folders, found by a depth-first walk.
  std::map<std::string, int> state;  // 0 unseen, 1 on the walk, 2 done
  std::vector<std::string> walk;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    walk.push_back(folder);
    for (const std::string& next : folder_edges[folder]) {
      if (state[next] == 1) {
        std::string circle;
        auto start = std::find(walk.begin(), walk.end(), next);
        for (auto each = start; each != walk.end(); ++each) circle += *each + " -> ";
        problems.push_back("circle: " + circle + next);
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    walk.pop_back();
    state[folder] = 2;
  };
  for (const auto& [folder, edges] : folder_edges) {
    if (state[folder] == 0) visit(folder);
  }
  return problems;
}

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> includes;
  std::ifstream in(file);
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, kInclude)) {
      includes.push_back(Include{match[2].str(), match[1].str() == "\""});
    }
  }
  return includes;
}

std::vector<SourceFile> GameSources(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const Layer& layer : kLayers) {
    const fs::path folder = root / layer.prefix;
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
      files.push_back(SourceFile{fs::relative(path, root).generic_string(), IncludesOf(path)});
    }
  }
  return files;
}

TEST(Layering, TheGameKeepsTheRules) {
  const std::vector<SourceFile> files = GameSources(TALVORIN_SOURCE_ROOT);
  // Every layer is there: an empty scan would pass for the wrong reason.
  for (const Layer& layer : kLayers) {
    EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                            [&](const SourceFile& f) { return LayerOf(f.path) == &layer; }))
        << "no sources under " << layer.prefix;
  }
  std::string report;
  for (const std::string& problem : Problems(files)) report += problem + "\n";
  EXPECT_EQ(report, "");
}

TEST(Layering, EachRuleIsCaught) {
  struct Case {
    const char* name;
    std::vector<SourceFile> files;
    std::vector<std::string> problems;
  };
  const Case kCases[] = {
      {"a lower include is fine",
       {{"features/peek_window/peek_window.cpp", {{"game_state/game_state.h", true}}}},
       {}},
      {"an include of a higher layer",
       {{"game_state/game_state.h", {{"features/records/records.h", true}}}},
       {"game_state/game_state.h: includes the higher features/records/records.h"}},
      {"a feature reaching a face",
       {{"features/title_screen/title_screen.cpp", {{"faces/terminal/terminal_face.h", true}}}},
       {"features/title_screen/title_screen.cpp: includes the face "
        "faces/terminal/terminal_face.h"}},
      {"the entry may pick a face",
       {{"program/main.cpp", {{"faces/terminal/terminal_face.h", true}, {"unistd.h", false}}}},
       {}},
      {"a platform header in the core",
       {{"console/record_files.cpp", {{"unistd.h", false}, {"cstdio", false}}}},
       {"console/record_files.cpp: platform header <unistd.h>"}},
      {"a platform header under a folder of them",
       {{"flow/key_loop.cpp", {{"sys/ioctl.h", false}}}},
       {"flow/key_loop.cpp: platform header <sys/ioctl.h>"}},
      {"the text mode may not",
       {{"faces/text_mode/letterbox.cpp", {{"SDL.h", false}, {"console/screen_model.h", true}}}},
       {"faces/text_mode/letterbox.cpp: platform header <SDL.h>"}},
      {"a face may use the machine",
       {{"faces/sound/speaker.cpp", {{"SDL.h", false}, {"console/key_text.h", true}}}},
       {}},
      {"two features round a circle",
       {{"features/a/a.cpp", {{"features/b/b.h", true}}},
        {"features/b/b.cpp", {{"features/a/a.h", true}}}},
       {"circle: features/a -> features/b -> features/a"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Problems(c.files), c.problems);
  }
}

}  // namespace
}  // namespace talvorin::testing
