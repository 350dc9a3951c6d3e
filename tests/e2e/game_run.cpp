// Starts the game binary under test inside tmux.
#include "tests/e2e/game_run.h"

#include <fstream>
#include <sstream>

namespace talvorin::testing {

GameRun::GameRun(int columns, int rows, const std::string& after, const std::string& environment,
                 const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream file(directory.Path() / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string logs = (directory.Path() / "sanitizer").string();
  std::string command = "cd " + Quote(directory.Path().string()) +
                        " && env LANG=C.UTF-8 SDL_AUDIODRIVER=dummy"
                        " ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:log_path=" +
                        logs +
                        " UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=" + logs +
                        " LSAN_OPTIONS=suppressions=" TALVORIN_SUPPRESSIONS " " + environment +
                        " " TALVORIN_BINARY "; status=$?; " + after;
  session = std::make_unique<TmuxSession>(command, columns, rows);
}

std::string GameRun::SanitizerReports() const {
  std::string reports;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    if (entry.path().filename().string().rfind("sanitizer", 0) != 0) continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    reports += entry.path().filename().string() + ":\n" + text.str();
  }
  return reports;
}

}  // namespace talvorin::testing
